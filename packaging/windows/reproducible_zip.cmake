# Run by cpack once the zip is made: the zip made again so that two makes of
# it are the same bytes, as the Debian package and the tar archive are.
execute_process(COMMAND ${CPACK_TELEFONSZAMLA_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.py
  ${CPACK_PACKAGE_FILES} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the zip could not be made again")
endif()
