# cmake -DOUTPUT=<file> -DINPUTS=<a>|<b>|... -P concat-files.cmake: writes the inputs one after
# the other into the output file.
string(REPLACE "|" ";" inputs "${INPUTS}")
file(WRITE ${OUTPUT} "")
foreach(input ${inputs})
  file(READ ${input} text)
  file(APPEND ${OUTPUT} "${text}")
endforeach()
