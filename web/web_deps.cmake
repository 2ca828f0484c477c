# The browser build's libraries: built by web/build_libs.sh into SHARDLUME_WEB_LIBS from Debian's source
# packages, named as the desktop's finds name them so that the layers' CMake files stay as they are.
set(SHARDLUME_WEB_LIBS "" CACHE PATH "Where web/build_libs.sh put the browser build's libraries")
if(NOT EXISTS "${SHARDLUME_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in '${SHARDLUME_WEB_LIBS}': run ./x web")
endif()
set(WEB_LIB "${SHARDLUME_WEB_LIBS}/lib")
set(WEB_INCLUDE "${SHARDLUME_WEB_LIBS}/include")

function(web_library name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${W_LIBS})
    list(APPEND libs "${WEB_LIB}/${l}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE};${W_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${libs};${W_DEPS}")
endfunction()

web_library(ZLIB::ZLIB LIBS libz.a)
web_library(nlohmann_json::nlohmann_json)
web_library(pugixml::static LIBS libpugixml.a)
web_library(PkgConfig::PCRE2 LIBS libpcre2-8.a)
web_library(PkgConfig::POLYCLIPPING LIBS libpolyclipping.a)
web_library(PkgConfig::SDL2 LIBS libSDL2.a INCLUDES "${WEB_INCLUDE}/SDL2")
web_library(PkgConfig::SDL2_IMAGE LIBS libSDL2_image.a DEPS PkgConfig::SDL2)
web_library(PkgConfig::SDL2_TTF LIBS libSDL2_ttf.a libfreetype.a DEPS "PkgConfig::SDL2;ZLIB::ZLIB")
web_library(PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a DEPS PkgConfig::SDL2)
# Fetch stands in for curl, WebGL 2 for OpenGL: nothing to link.
web_library(PkgConfig::CURL)
web_library(OpenGL::GL)

# libc++ 13 of Debian's emscripten lacks <coroutine>, std::pmr and floating-point from_chars.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/compat")
# Header-only libraries (glm, nlohmann-json) are used without naming a target.
include_directories(SYSTEM "${WEB_INCLUDE}")
add_compile_options(-fexceptions -include "${PROJECT_SOURCE_DIR}/web/compat/prelude.h")
add_link_options(-fexceptions)
