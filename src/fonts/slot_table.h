// The hash tables the face cache keeps beside its public lists: open
// addressing with linear probing over a power-of-two number of slots, never
// more than half full.  They only find things; the lists stay the source of
// truth.
#pragma once

#include "core/common.h"

#include <cstdlib>

namespace vellix::detail {

// A table of Slot, which provides
//   bool empty() const                     an all-zero slot is empty
//   bool same_key(const Slot &) const      whether two slots hold one key
//   Uint32 home(Uint32 capacity) const     the first slot to probe, below capacity
// All zero is a valid empty table.
template <class Slot>
struct SlotTable {
    Slot *slots;
    Uint32 capacity;  // 0 or a power of two
    Uint32 count;
};

// The slot holding key's key, or null.
template <class Slot>
const Slot *find_slot(const SlotTable<Slot> &table, const Slot &key) {
    if (!table.capacity) return nullptr;
    const Uint32 mask = table.capacity - 1;
    for (Uint32 i = key.home(table.capacity);; i = (i + 1) & mask) {
        const Slot &slot = table.slots[i];
        if (slot.empty()) return nullptr;
        if (slot.same_key(key)) return &slot;
    }
}

template <class Slot>
void place_slot(Slot *slots, Uint32 capacity, const Slot &slot) {
    Uint32 i = slot.home(capacity);
    while (!slots[i].empty()) i = (i + 1) & (capacity - 1);
    slots[i] = slot;
}

// Makes room for one more slot: the first table has first_capacity slots,
// and none grows past max_capacity.  False when the table can't grow; it is
// then as it was.
template <class Slot>
bool reserve_slot(SlotTable<Slot> &table, Uint32 first_capacity, Uint32 max_capacity) {
    if (static_cast<std::size_t>(table.count + 1) * 2 <= table.capacity) return true;
    if (table.capacity >= max_capacity) return false;
    const Uint32 capacity = table.capacity ? table.capacity * 2 : first_capacity;
    auto *slots = static_cast<Slot *>(std::calloc(capacity, sizeof(Slot)));
    if (!slots) return false;
    for (Uint32 i = 0; i < table.capacity; ++i) {
        if (!table.slots[i].empty()) place_slot(slots, capacity, table.slots[i]);
    }
    std::free(table.slots);
    table.slots = slots;
    table.capacity = capacity;
    return true;
}

// Adds a slot whose room reserve_slot has made.
template <class Slot>
void insert_slot(SlotTable<Slot> &table, const Slot &slot) {
    place_slot(table.slots, table.capacity, slot);
    ++table.count;
}

template <class Slot>
void free_slots(SlotTable<Slot> &table) {
    std::free(table.slots);
    table = SlotTable<Slot>{};
}

}  // namespace vellix::detail
