# The README's picture of the main window; not part of the normal build.
add_executable(tarvix_screenshot EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/render_screenshot.cpp)
target_link_libraries(tarvix_screenshot PRIVATE tarvix_app)
