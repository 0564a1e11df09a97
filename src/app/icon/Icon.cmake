# The installer's icon, made from its drawing (icon.svg) at build time: PNG files of the sizes
# that the Windows icon holds (16, 24, 32, 48, 256 pixels; rsvg-convert) and, for Windows, the
# icon file of them all (icotool; the 256 one kept as PNG, as Windows expects it there).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian's librsvg2-bin
set(RECOMP_ICON_SVG "${CMAKE_CURRENT_LIST_DIR}/icon.svg" CACHE INTERNAL "")
set(RECOMP_ICON_DIR "${PROJECT_BINARY_DIR}/icon" CACHE INTERNAL "")
set(RECOMP_ICON_SIZES 16 24 32 48 256 CACHE INTERNAL "")

set(pngs "")
foreach(size IN LISTS RECOMP_ICON_SIZES)
  set(png "${RECOMP_ICON_DIR}/icon-${size}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${RECOMP_ICON_DIR}"
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output=${png} "${RECOMP_ICON_SVG}"
    DEPENDS "${RECOMP_ICON_SVG}"
    COMMENT "Drawing the icon at ${size} pixels"
    VERBATIM)
  list(APPEND pngs "${png}")
endforeach()
set(icon_files ${pngs})
if(WIN32)
  find_program(ICOTOOL icotool REQUIRED)  # Debian's icoutils
  set(ico "${RECOMP_ICON_DIR}/icon.ico")
  list(REMOVE_ITEM pngs "${RECOMP_ICON_DIR}/icon-256.png")
  add_custom_command(OUTPUT "${ico}"
    COMMAND "${ICOTOOL}" --create --output=${ico} ${pngs} --raw=${RECOMP_ICON_DIR}/icon-256.png
    DEPENDS ${icon_files}
    COMMENT "Making the Windows icon"
    VERBATIM)
  list(APPEND icon_files "${ico}")
endif()
# Executables made in other folders (the tests' installers) wait for it through this target.
add_custom_target(recomp_icon DEPENDS ${icon_files})
