# Lays out the program folder after a build: shipped files into _internal, and
# the commented settings file beside the executable unless the user has one.
file(MAKE_DIRECTORY ${DIST}/_internal)
file(GLOB shipped ${SRC}/internal/*)
foreach(f IN LISTS shipped)
  file(COPY ${f} DESTINATION ${DIST}/_internal)
endforeach()
# A program folder other than dist/ takes the pages that scripts/build-page.sh
# built into dist/ (the main page and the FAQ tab's), when they have been built.
if(DEFINED PAGE)
  foreach(page IN ITEMS ${PAGE}/zelmo.html ${PAGE}/faq_ui.html)
    if(EXISTS ${page})
      file(COPY ${page} DESTINATION ${DIST}/_internal)
    endif()
  endforeach()
endif()
if(NOT EXISTS ${DIST}/zelmo_app.ini)
  file(COPY ${SRC}/zelmo_app.ini DESTINATION ${DIST})
endif()
# The feedback settings are a shipped file: the resource folder's copy is the
# default, and a copy the user puts beside the executable wins over it.
file(COPY ${SRC}/feedback.ini DESTINATION ${DIST}/_internal)
