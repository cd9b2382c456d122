# Installation (GNUInstallDirs) and the Debian package (CPack): the programs, the desktop
# entry, the icon, the AppStream metainfo, the MIME type of the genotype file and the
# manual page of the command-line tool.
include(GNUInstallDirs)

# The headless plot tool, where it is built, goes beside the two programs.
if(TARGET dornaveltis-plot)
  install(TARGETS dornaveltis-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(DV_APP_ID org.dornaveltis.Dornaveltis)
set(DV_DATA ${CMAKE_SOURCE_DIR}/data)

install(FILES ${DV_DATA}/${DV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DV_DATA}/${DV_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${DV_DATA}/${DV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DV_DATA}/${DV_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${DV_APP_ID}.xml)
install(FILES ${DV_DATA}/dornaveltis-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/examples/kartoffel_linien.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dornaveltis/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dornaveltis)
set(CPACK_PACKAGE_VENDOR "Dornaveltis developers")
set(CPACK_PACKAGE_CONTACT "Dornaveltis developers <dornaveltis@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "population genetics of tetraploid organisms")
set(CPACK_PACKAGE_DESCRIPTION
  "Desktop program and command-line tool for genotype data of organisms with four allele copies per locus: allelic and genotypic structure, diversity, observed and expected heterozygosity, genetic distance and differentiation, and export of the results.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dornaveltis)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)            # dornaveltis_0.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link (Qt, the C++ run time) become dependencies by
# dpkg-shlibdeps; the platform plugin of Qt is loaded at run time and named here, as are
# the German texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, hicolor-icon-theme, shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
