# The operator's guide as one HTML page with its pictures inside
# (packaging/guide-html.sh, converted by cmark), made at build time:
# tavlo_guide_html(VAR) sets VAR to <build>/guide-operateur.html, or to nothing
# when the source has no guide or the build machine no cmark (said once).
function(tavlo_guide_html var)
  set(${var} "" PARENT_SCOPE)
  set(md ${PROJECT_SOURCE_DIR}/docs/guide-operateur.md)
  if(NOT EXISTS ${md})
    return()
  endif()
  find_program(TAVLO_CMARK cmark NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TAVLO_CMARK)
    message(WARNING "cmark not found (scripts/deps.sh installs it): no HTML operator's guide")
    return()
  endif()
  set(html ${CMAKE_BINARY_DIR}/guide-operateur.html)
  file(GLOB pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
  add_custom_command(OUTPUT ${html}
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/guide-html.sh ${md} ${html}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/guide-html.sh ${md} ${pictures}
    COMMENT "The operator's guide as HTML" VERBATIM)
  add_custom_target(guide-html ALL DEPENDS ${html})
  set(${var} ${html} PARENT_SCOPE)
endfunction()
