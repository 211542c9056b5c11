# The value records of the cable engine that other libraries build on their
# own side: the scan bit stream and the USB cable entry. CableLink takes the
# objects in (target_link_libraries(CableLink PRIVATE CableRecords)).
add_library(CableRecords OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/BitStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitStream.h
  ${CMAKE_CURRENT_LIST_DIR}/UsbCable.h)
target_include_directories(CableRecords PUBLIC ${CMAKE_SOURCE_DIR})

tarkon_add_test(cable_records_tests ${CMAKE_CURRENT_LIST_DIR}/tests/RecordsTest.cpp)
target_link_libraries(cable_records_tests PRIVATE CableRecords)
