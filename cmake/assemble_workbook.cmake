# cmake -DBOOK=book.json -DSHEETS_DIR=dir -DMACROS_DIR=dir -DOUT_DIR=dir -P assemble_workbook.cmake
# Builds the directory pack-workbook reads (workbook.json and macros/*.lua) from
# sources kept one file per sheet: BOOK holds the format, the named styles and
# the sheets' order by name; SHEETS_DIR/<name>.json holds each sheet.
file(READ ${BOOK} book)
string(JSON sheet_count LENGTH "${book}" sheets)
math(EXPR last_sheet "${sheet_count} - 1")
foreach(i RANGE ${last_sheet})
  string(JSON name GET "${book}" sheets ${i})
  if(NOT EXISTS ${SHEETS_DIR}/${name}.json)
    message(FATAL_ERROR "sheet '${name}' has no source ${SHEETS_DIR}/${name}.json")
  endif()
  file(READ ${SHEETS_DIR}/${name}.json sheet)
  string(JSON sheet_name ERROR_VARIABLE sheet_error GET "${sheet}" name)
  if(sheet_error OR NOT sheet_name STREQUAL name)
    message(FATAL_ERROR "${SHEETS_DIR}/${name}.json must be a sheet named '${name}'")
  endif()
  string(JSON book SET "${book}" sheets ${i} "${sheet}")
endforeach()
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
file(WRITE ${OUT_DIR}/workbook.json "${book}")
file(COPY ${MACROS_DIR} DESTINATION ${OUT_DIR})
