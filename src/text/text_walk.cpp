// Placeholder until the text walk lands.
#include "core/common.h"
