# Writes OUTPUT: a C++ source defining web::RuntimeScript() and web::RuntimeStyle() from SCRIPT and
# STYLE, so the browser runtime travels inside the executable.
file(READ "${SCRIPT}" script_text)
file(READ "${STYLE}" style_text)
set(delimiter "TESSALY_RUNTIME")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from platform/web/page/runtime at build time.\n"
  "#include <string_view>\n"
  "namespace web {\n"
  "std::string_view RuntimeScript() {\n  static constexpr std::string_view text = R\"${delimiter}(${script_text})${delimiter}\";\n  return text;\n}\n"
  "std::string_view RuntimeStyle() {\n  static constexpr std::string_view text = R\"${delimiter}(${style_text})${delimiter}\";\n  return text;\n}\n"
  "}  // namespace web\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
