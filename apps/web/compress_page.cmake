# Writes a gzip twin next to each of the page's files that compress (PAGE: the page's folder), for servers that
# hand them to browsers taking gzip. Run after every link, so a twin is never older than its file.
file(GLOB files ${PAGE}/*.html ${PAGE}/*.js ${PAGE}/*.wasm ${PAGE}/*.data ${PAGE}/*.webmanifest ${PAGE}/*.svg)
foreach(file IN LISTS files)
  execute_process(COMMAND gzip -9 -n -k -f ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
