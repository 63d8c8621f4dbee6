# The libraries the engine core and road sharing link, compiled with emcc from Debian's source
# packages (Debian ships them only for its own machines). scripts/web-sources fetches the packages
# into FT_WEB_SOURCES when they are not there yet; no third-party source lives in this repository.
set(FT_WEB_SOURCES "${CMAKE_SOURCE_DIR}/build-web-sources"
    CACHE PATH "Debian's source packages of zlib, pugixml and qrencode")
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-sources" "${FT_WEB_SOURCES}"
                RESULT_VARIABLE ft_fetch_status)
if(NOT ft_fetch_status EQUAL 0)
  message(FATAL_ERROR "Cannot fetch the source packages into ${FT_WEB_SOURCES}")
endif()

# Unpacks the upstream tarball of source package `package` and sets `folder` to its top folder.
function(ft_unpack_source package folder)
  file(GLOB tarball "${FT_WEB_SOURCES}/${package}_*.orig.tar.*")
  list(LENGTH tarball count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one upstream tarball of ${package} in ${FT_WEB_SOURCES}")
  endif()
  set(into "${CMAKE_BINARY_DIR}/third-party/${package}")
  if(NOT EXISTS "${into}.stamp" OR "${tarball}" IS_NEWER_THAN "${into}.stamp")
    file(REMOVE_RECURSE "${into}")
    file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${into}")
    file(TOUCH "${into}.stamp")
  endif()
  file(GLOB top LIST_DIRECTORIES true "${into}/*")
  set(${folder} "${top}" PARENT_SCOPE)
endfunction()

ft_unpack_source(zlib zlib_dir)
add_library(ft_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/gzclose.c ${zlib_dir}/gzlib.c ${zlib_dir}/gzread.c ${zlib_dir}/gzwrite.c
  ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
  ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(ft_zlib SYSTEM PUBLIC ${zlib_dir})
# Their code, their warnings.
target_compile_options(ft_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS ft_zlib)

ft_unpack_source(pugixml pugixml_dir)
add_library(ft_pugixml STATIC ${pugixml_dir}/src/pugixml.cpp)
target_include_directories(ft_pugixml SYSTEM PUBLIC ${pugixml_dir}/src)
target_compile_options(ft_pugixml PRIVATE -w)
add_library(pugixml::pugixml ALIAS ft_pugixml)

ft_unpack_source(qrencode qrencode_dir)
# The library without its command-line tool, configured as its own CMake build configures it.
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+$" qrencode_version "${qrencode_dir}")
string(REPLACE "." ";" qrencode_parts "${qrencode_version}")
list(GET qrencode_parts 0 qrencode_major)
list(GET qrencode_parts 1 qrencode_minor)
list(GET qrencode_parts 2 qrencode_micro)
add_library(ft_qrencode STATIC
  ${qrencode_dir}/qrencode.c ${qrencode_dir}/qrinput.c ${qrencode_dir}/bitstream.c
  ${qrencode_dir}/qrspec.c ${qrencode_dir}/rsecc.c ${qrencode_dir}/split.c ${qrencode_dir}/mask.c
  ${qrencode_dir}/mqrspec.c ${qrencode_dir}/mmask.c)
target_include_directories(ft_qrencode SYSTEM PUBLIC ${qrencode_dir})
target_compile_definitions(ft_qrencode PRIVATE
  MAJOR_VERSION=${qrencode_major} MINOR_VERSION=${qrencode_minor} MICRO_VERSION=${qrencode_micro}
  VERSION="${qrencode_version}" STATIC_IN_RELEASE=static HAVE_STRDUP=1)
target_compile_options(ft_qrencode PRIVATE -w)
add_library(qrencode::qrencode ALIAS ft_qrencode)

if(FT_BUILD_TESTS)
  # GoogleTest from the source Debian installs with libgtest-dev.
  set(gtest_dir /usr/src/googletest/googletest)
  if(NOT EXISTS "${gtest_dir}/src/gtest-all.cc")
    message(FATAL_ERROR "No GoogleTest source in ${gtest_dir} (scripts/setup web installs it)")
  endif()
  add_library(ft_gtest STATIC ${gtest_dir}/src/gtest-all.cc ${gtest_dir}/src/gtest_main.cc)
  target_include_directories(ft_gtest SYSTEM PUBLIC ${gtest_dir}/include PRIVATE ${gtest_dir})
  target_compile_options(ft_gtest PRIVATE -w)
  add_library(GTest::gtest_main ALIAS ft_gtest)
endif()
