# The project's layers, lowest first. A file belongs to the nearest folder above it in this list and
# may include the files of its own layer and of the layers before it; the include check
# (IncludeCheck.cmake) refuses the rest before anything is compiled.
set(TESSALY_LAYERS
  platform/rtl           # strings, string lists, exceptions, ASCII helpers
  platform/graphics      # bitmaps, canvas, text, JPEG, PNG
  platform/shell         # the start page and the operator's messages
  platform/web           # the files at its top (Limits.h, Component.h); below them, a layer a folder:
  platform/web/http
  platform/web/controls
  platform/web/session
  platform/web/page
  platform/web/server
  qrcode                 # the encoder draws with graphics; the web layer never includes it
  app)                   # where the page and the encoder meet

# Folders outside the layers: they may include any file of the project, but never a source file.
set(TESSALY_LAYER_FREE tests bench)

# The files the check reads, relative to root: every header and source under the folders above.
function(tessaly_layer_files root out)
  set(tops "")
  foreach(folder IN LISTS TESSALY_LAYERS TESSALY_LAYER_FREE)
    string(REGEX REPLACE "/.*$" "" top "${folder}")
    list(APPEND tops "${top}")
  endforeach()
  list(REMOVE_DUPLICATES tops)
  set(patterns "")
  foreach(top IN LISTS tops)
    list(APPEND patterns "${root}/${top}/*.h" "${root}/${top}/*.cpp")
  endforeach()
  # A build watches the folders for new files; the check itself runs as a script, which cannot.
  if(CMAKE_SCRIPT_MODE_FILE)
    set(watch "")
  else()
    set(watch CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE files ${watch} RELATIVE "${root}" ${patterns})
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
