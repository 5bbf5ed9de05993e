# Renders the windows of the bundled sample day (the hit-rate report: of a generated season) with
# the screenshot tool into a copy of the sample folder (the program creates Gap/ there) and checks
# the pictures exist.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SAMPLES}/" DESTINATION "${WORK}/home")
foreach(window main kaime about options login download hit-rate hit-rate-chart tools-menu horse-detail
               development-chart gap-map open-archive manual)
  set(png "${WORK}/${window}.png")
  execute_process(COMMAND "${SCREENSHOT}" --home "${WORK}/home" --race 3 --out "${png}"
                          --window ${window}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${png}")
    message(FATAL_ERROR "screenshot of the ${window} window failed (${status})")
  endif()
  file(SIZE "${png}" size)
  if(size LESS 2000)
    message(FATAL_ERROR "screenshot of the ${window} window is suspiciously small (${size} bytes)")
  endif()
endforeach()

# A race that cannot be shown gives no picture and a failure, even when it is the race the load
# showed first: here race 0's header line has no runner count that reads as a number.
file(COPY "${SAMPLES}/" DESTINATION "${WORK}/damaged")
string(REPEAT "x" 400 line)
file(WRITE "${WORK}/damaged/vxd_den1.qz2" "${line}\r\n")
set(png "${WORK}/damaged.png")
execute_process(COMMAND "${SCREENSHOT}" --home "${WORK}/damaged" --race 0 --out "${png}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(status EQUAL 0 OR EXISTS "${png}")
  message(FATAL_ERROR "the screenshot of a race that cannot be shown succeeded (${status})")
endif()
if(NOT err MATCHES "race 0 cannot be shown")
  message(FATAL_ERROR "no reason given for the failed screenshot: ${err}")
endif()
