# The library's messages all go through one place, where the message hook
# is honoured.
add_test(NAME message_route
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
                 -P ${CMAKE_CURRENT_LIST_DIR}/checks/message_route.cmake)
