# The sample's client configuration, beside the compiled repository it names.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ORVANE.CFG ${CMAKE_BINARY_DIR}/sample/ORVANE.CFG COPYONLY)
