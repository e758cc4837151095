# Lays out the program folder after a build: shipped files into _internal, and
# the commented settings file beside the executable unless the user has one.
file(MAKE_DIRECTORY ${DIST}/_internal)
file(GLOB shipped LIST_DIRECTORIES false ${SRC}/internal/*)
foreach(f IN LISTS shipped)
  file(COPY ${f} DESTINATION ${DIST}/_internal)
endforeach()
if(NOT EXISTS ${DIST}/zelmo_app.ini)
  file(COPY ${SRC}/zelmo_app.ini DESTINATION ${DIST})
endif()
