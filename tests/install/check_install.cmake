# Installs the build tree into a scratch folder and checks that every file a desktop needs
# is in its place: cmake -DBUILD=<build dir> -DOUT=<scratch dir> -P check_install.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(id org.dornaveltis.Dornaveltis)
foreach(f bin/dornaveltis bin/dornaveltis-cli
          share/applications/${id}.desktop
          share/icons/hicolor/scalable/apps/${id}.svg
          share/metainfo/${id}.metainfo.xml
          share/mime/packages/${id}.xml
          share/man/man1/dornaveltis-cli.1)
  if(NOT EXISTS ${OUT}/usr/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${OUT}/usr/share/applications/${id}.desktop entry)
foreach(line "Exec=dornaveltis %f" "Icon=${id}" "MimeType=application/x-dornaveltis-genotypes;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()
file(READ ${OUT}/usr/share/mime/packages/${id}.xml mime)
string(FIND "${mime}" "<match type=\"string\" offset=\"0\" value=\"Dornaveltis\"/>" at)
if(at LESS 0)
  message(FATAL_ERROR "MIME type without the magic word at offset 0")
endif()
file(REMOVE_RECURSE ${OUT})
