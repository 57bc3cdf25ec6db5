# varemo_view: the desktop view of the engine (engine/view/): draws the interface and the world
# objects with SDL2 into a window or an offscreen picture, feeds the mouse and keyboard into the
# engine's input, writes screenshots and plays timed input plans. It reads the engine and
# changes no game state of its own; only the executable, tests and benchmarks link it.
file(GLOB_RECURSE view_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/view/*.cpp)
add_library(varemo_view STATIC ${view_srcs})
target_include_directories(varemo_view PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(varemo_view PUBLIC varemo_engine CLI11::CLI11 PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
# The font every label is drawn with (Debian fonts-dejavu-core); VAREMO_FONT overrides it at run time.
set(VAREMO_VIEW_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "font of the desktop view")
target_compile_definitions(varemo_view PRIVATE VAREMO_VIEW_FONT="${VAREMO_VIEW_FONT}")
