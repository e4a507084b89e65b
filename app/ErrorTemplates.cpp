/*
 * Builds the server's stored error pages as UTF-16 HTML text. Page fills one array of lines from
 * the addresses in Addresses.h and picks two of its lines by Kind, then joins the lines with CR
 * LF. StoredServerMessages puts the finished pages into a web::TServerMessages. The message
 * placeholder is left in the text as it is.
 */
#include "app/ErrorTemplates.h"

#include <string>

#include "app/Addresses.h"

namespace {

// Only the two variants the page differs in; the invalid-session page reuses Exception.
enum class Kind { Exception, Terminate };

// The page's lines, each followed by CR LF. The exception (and invalid-session) page differs from the
// terminate page in its title (a blank before the domain) and its heading (a blank after APP).
std::u16string Page(Kind kind) {
  // Decides the title's leading blank and the heading's trailing blank; nothing else in the array
  // depends on kind.
  const bool terminate = kind == Kind::Terminate;
  const std::u16string lines[] = {
      u"",
      u"<html><head><title>" + std::u16string(terminate ? u"" : u" ") + std::u16string(MakerSiteDomain) + u"</title>",
      u"\t<meta charset=\"utf-8\">",
      u"\t<meta http-equiv=\"refresh\" content=\"15;url=" + std::u16string(MakerSiteAddress) + u"\">",
      u"",
      u"\t<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      u"\t<script type=\"text/javascript\" src=\"" + std::u16string(JQueryAddress) + u"\"></script>",
      u"\t<script type=\"text/javascript\" src=\"" + std::u16string(BootstrapAddress) + u"\"></script>",
      u"\t<link href=\"" + std::u16string(FontAwesomeAddress) + u"\" rel=\"stylesheet\" type=\"text/css\">",
      u"\t<link href=\"" + std::u16string(BootstrapThemeAddress) + u"\" rel=\"stylesheet\" type=\"text/css\">",
      u"</head>",
      u"<body >",
      u"",
      u"<div class=\"cover\">",
      u"",
      u"  <div class=\"cover-image\" style=\"background-image : url('" + std::u16string(MakerCoverImageAddress) + u"')\"></div>",
      u"  <div class=\"container\">",
      u"    <div class=\"row\">",
      u"      <div class=\"col-md-12 text-center\">",
      terminate ? u"        <h1 class=\"text-inverse\">MEU APP</h1>" : u"        <h1 class=\"text-inverse\">MEU APP </h1>",
      u"        <h3class=\"text-inverse\">[###message###]</h3>",
      u"        <p class=\"text-inverse\">Configure no servermodule a mensagem acima.</p>",
      u"        <p class=\"text-inverse\">Exemplo temporizado em 15 sgundos</p>",
      u"        <br>",
      u"        <br>",
      u"        <a class=\"btn btn-danger btn-lg\" href=\"\">Abrir novamente o Meu APP</a><br><br><br><br>",
      u"        <a class=\"btn btn-info btn-lg\" href=\"" + std::u16string(OutsideCompanyAddress) + u"\">Ir para " +
          std::u16string(OutsideCompanyDomain) + u"</a>",
      u"      </div>",
      u"    </div>",
      u"  </div>",
      u"</div>",
      u"</body>",
      u"",
      u"",
      u"</html>",
  };
  std::u16string page;
  // Every line gets CR LF, the empty first line and the last line included, so the page starts
  // with CR LF and ends with one after the closing html tag.
  for (const auto& line : lines) page += line + u"\r\n";
  return page;
}

}  // namespace

web::TServerMessages StoredServerMessages() {
  web::TServerMessages messages;
  messages.ExceptionTemplate = Page(Kind::Exception);
  // Same text as the exception template; nothing tells the two apart.
  messages.InvalidSessionTemplate = Page(Kind::Exception);
  messages.TerminateTemplate = Page(Kind::Terminate);
  return messages;
}
