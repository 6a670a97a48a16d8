# krvmap's page in a real browser: Debian's chromium, headless, driven by its
# chromedriver through python3-selenium (tests/browser/page_test.py), on
# pages the real krvmap writes.  Each group of checks is one test with one
# browser session.  Without chromium they are skipped, saying why; .ci/run
# installs it, so in CI they always run.  Debian's python3 comes first: its
# selenium is the one the package installs.
#
# They run in the plain build only: the sanitizers' build holds the same
# code to its rules through the tests of the page's bytes, and the
# eight-country world's passwords match only its own password mask (13).
if(WIN32 OR KRV_SANITIZE OR KRV_FUZZ OR NOT KRV_PASSWORD_MASK EQUAL 13)
  return()
endif()
find_program(KRV_BROWSER_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KRV_BROWSER_PYTHON python3)
set(krv_browser_groups country-6 countries names)
if(NOT KRV_BROWSER_PYTHON)
  foreach(group IN LISTS krv_browser_groups)
    add_test(NAME MapPage.Browser.${group} COMMAND ${CMAKE_COMMAND} -E echo "skipped: there is no python3 here")
    set_tests_properties(MapPage.Browser.${group} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:" LABELS browser)
  endforeach()
  return()
endif()
set(krv_page_screenshot ${CMAKE_BINARY_DIR}/screenshots/world-4242-country-6-page.png)
foreach(group IN LISTS krv_browser_groups)
  set(extra)
  if(group STREQUAL "country-6")
    set(extra --screenshot ${krv_page_screenshot})
  endif()
  add_test(NAME MapPage.Browser.${group}
           COMMAND ${KRV_BROWSER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser/page_test.py
                   --krvcre $<TARGET_FILE:krvcre_tested> --krvprt $<TARGET_FILE:krvprt_tested>
                   --krvmap $<TARGET_FILE:krvmap_tested> --worlds ${CMAKE_CURRENT_SOURCE_DIR}/worlds ${extra} ${group})
  set_tests_properties(MapPage.Browser.${group} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS browser)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)
