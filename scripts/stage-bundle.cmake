# Lays out what the installer carries, in ${OUT}: its page installer_ui.html,
# app_version.txt, and payload/ — the program folder as built (the program
# without its debugging information, _internal with the shipped files and the
# pages, the commented settings file beside the program), never the files a
# run of the program leaves in dist/.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/payload/_internal)

file(COPY ${APP} DESTINATION ${OUT}/payload)
get_filename_component(app_name ${APP} NAME)
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug ${OUT}/payload/${app_name} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip failed on ${app_name}")
  endif()
endif()

file(GLOB shipped ${SRC}/resources/internal/*)
foreach(f IN LISTS shipped)
  file(COPY ${f} DESTINATION ${OUT}/payload/_internal)
endforeach()
file(COPY ${SRC}/resources/feedback.ini DESTINATION ${OUT}/payload/_internal)
file(COPY ${SRC}/resources/zelmo_app.ini DESTINATION ${OUT}/payload)
foreach(page IN ITEMS ${PAGES}/zelmo.html ${PAGES}/faq_ui.html ${UI})
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${page} is missing: run scripts/build-page.sh first")
  endif()
endforeach()
file(COPY ${PAGES}/zelmo.html ${PAGES}/faq_ui.html DESTINATION ${OUT}/payload/_internal)
file(COPY ${UI} DESTINATION ${OUT})

# The version as the program shows its own: "v1.34.0（1.34.0.073_…）".
file(STRINGS ${SRC}/src/app/version.h lines REGEX "APP_(VERSION|BUILD) =")
foreach(line IN LISTS lines)
  if(line MATCHES "APP_VERSION = \"([^\"]+)\"")
    set(version ${CMAKE_MATCH_1})
  elseif(line MATCHES "APP_BUILD = \"([^\"]+)\"")
    set(build ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT version OR NOT build)
  message(FATAL_ERROR "version.h names no APP_VERSION or APP_BUILD")
endif()
file(WRITE ${OUT}/app_version.txt "v${version}（${build}）\n")
