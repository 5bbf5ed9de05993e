# Renders the main and picks detail windows of the bundled sample day with the screenshot tool
# into a copy of the sample folder (the program creates Gap/ there) and checks the pictures exist.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SAMPLES}/" DESTINATION "${WORK}/home")
foreach(window main kaime about options login download)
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
