# cmake -DPACK=pack-workbook -DSOURCE=dir -DOUTPUT=file -DPASSWORD_FILE=file -P pack_workbook.cmake
# Packs the workbook sources in SOURCE into the sealed OUTPUT. The packer reads
# the password on standard input, here from PASSWORD_FILE, so that it never
# appears on a command line or in a build log.
execute_process(
  COMMAND ${PACK} ${SOURCE} ${OUTPUT} --password-stdin
  INPUT_FILE ${PASSWORD_FILE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pack-workbook failed (${status})")
endif()
