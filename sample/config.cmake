# The sample's client configuration, beside the compiled repository it names.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ORVANE.CFG ${CMAKE_BINARY_DIR}/sample/ORVANE.CFG COPYONLY)
# The cleansing engines' configuration files, in the client root's configuration folder.
file(GLOB OV_SAMPLE_ENGINE_CONFIGS ${CMAKE_CURRENT_SOURCE_DIR}/IdCentric/*.cfg)
foreach(cfg ${OV_SAMPLE_ENGINE_CONFIGS})
  get_filename_component(cfg_name ${cfg} NAME)
  configure_file(${cfg} ${CMAKE_BINARY_DIR}/sample/IdCentric/${cfg_name} COPYONLY)
endforeach()
# The messages the broadcast service shows in the message bar, read again at each of its queries.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/broadcast.txt ${CMAKE_BINARY_DIR}/sample/MSGTEMPL/broadcast.txt COPYONLY)
# The configurator's model files of the sample's quote solutions.
file(GLOB OV_SAMPLE_MODELS ${CMAKE_CURRENT_SOURCE_DIR}/models/*.ovm)
foreach(model ${OV_SAMPLE_MODELS})
  get_filename_component(model_name ${model} NAME)
  configure_file(${model} ${CMAKE_BINARY_DIR}/sample/models/${model_name} COPYONLY)
endforeach()
