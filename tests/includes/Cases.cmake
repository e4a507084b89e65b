# The include check's planted cases. A small tree in the project's own folders, whose every include
# is good, is planted with a few more include lines a case, and the check must pass it or refuse it
# saying what it says.
#   tree_file(<file> <line>...)                  a file of the good tree
#   good_case(<name> [<file> <line>]...)          the tree with these lines added must pass
#   refused_case(<name> <says> [<file> <line>]...) it must be refused, the refusal saying <says>

tree_file(platform/rtl/UString.h [[#include <string>]])
tree_file(platform/rtl/UString.cpp [[#include "platform/rtl/UString.h"]] [[#include <unicode/unistr.h>]])
tree_file(platform/graphics/Bitmap.h [[#include "platform/rtl/UString.h"]])
tree_file(platform/shell/Shell.h [[#include "platform/rtl/UString.h"]])
tree_file(platform/web/Limits.h [[#include <cstddef>]])
tree_file(platform/web/http/Http.h [[#include "platform/web/Limits.h"]])
tree_file(platform/web/http/Reply.h [[#include "Http.h"]])
tree_file(platform/web/http/Reply.cpp [[#include "platform/web/http/Reply.h"]] [[#include <zlib.h>]])
tree_file(platform/web/controls/Image.h [[#include <platform/graphics/Bitmap.h>]] [[#include "../http/Http.h"]])
tree_file(platform/web/session/Event.h [[#include "platform/web/controls/Image.h"]])
tree_file(platform/web/session/Event.cpp [[#include "Event.h"]])
tree_file(platform/web/session/Session.cpp [[#include "platform/web/session/Event.h"]]
          [[#include "platform/web/http/../http/Reply.h"]])
tree_file(platform/web/page/Router.h [[#include "platform/web/session/Event.h"]])
tree_file(platform/web/server/WebServer.h [[#include "platform/web/page/Router.h"]])
tree_file(qrcode/MQRCode.h [[#include "platform/graphics/Bitmap.h"]])
tree_file(app/RoomList.h [[#include "platform/web/server/WebServer.h"]] [[#include "qrcode/MQRCode.h"]]
          [[#include "platform/shell/Shell.h"]])
tree_file(app/Main.cpp [[#include "app/RoomList.h"]])
tree_file(tests/support/Helper.h [[#include "app/RoomList.h"]])
tree_file(tests/app/rooms_test.cpp [[#include <gtest/gtest.h>]] [[#include "tests/support/Helper.h"]]
          [[#include "platform/web/page/Router.h"]])
tree_file(bench/web/load.cpp [[#include "tests/support/Helper.h"]])

good_case(GoodTreePasses)
good_case(SystemHeadersAreLeftAlone
  platform/rtl/UString.cpp [[#include <boost/json.hpp>]]
  platform/rtl/UString.cpp [[#include "zlib.h"]]
  platform/rtl/UString.cpp [[#include "../../../../../../../../usr/include/stdio.h"]])

# Each of these got past the old check of the web layer.
refused_case(RelativePathUp
  "platform/web/http/Reply.cpp includes platform/web/page/Router.h: platform/web/page is a layer above platform/web/http"
  platform/web/http/Reply.cpp [[#include "../page/Router.h"]])
refused_case(AngledPathUp
  "platform/web/http/Reply.cpp includes platform/web/page/Router.h: platform/web/page is a layer above platform/web/http"
  platform/web/http/Reply.cpp [[#include <platform/web/page/Router.h>]])
refused_case(RootPathThroughDotDotUp
  "platform/web/http/Reply.cpp includes platform/web/page/Router.h: platform/web/page is a layer above platform/web/http"
  platform/web/http/Reply.cpp [[#include "platform/web/http/../page/Router.h"]])
refused_case(WebIncludesApp
  "platform/web/http/Reply.cpp includes app/RoomList.h: app is a layer above platform/web/http"
  platform/web/http/Reply.cpp [[#include "app/RoomList.h"]])
refused_case(SourceFile
  "platform/web/session/Session.cpp includes platform/web/session/Event.cpp, a source file"
  platform/web/session/Session.cpp [[#include "platform/web/session/Event.cpp"]])
refused_case(RtlIncludesWeb
  "platform/rtl/UString.cpp includes platform/web/http/Http.h: platform/web/http is a layer above platform/rtl"
  platform/rtl/UString.cpp [[#include "platform/web/http/Http.h"]])

refused_case(Circle
  "a circle of includes: platform/web/session/First.h -> platform/web/session/Second.h -> platform/web/session/First.h"
  platform/web/session/First.h [[#include "Second.h"]]
  platform/web/session/Second.h [[#include "platform/web/session/First.h"]])
refused_case(WebIncludesQrcode
  "platform/web/controls/Image.h includes qrcode/MQRCode.h: qrcode is a layer above platform/web/controls"
  platform/web/controls/Image.h [[#include "qrcode/MQRCode.h"]])
refused_case(GraphicsIncludesShell
  "platform/graphics/Bitmap.h includes platform/shell/Shell.h: platform/shell is a layer above platform/graphics"
  platform/graphics/Bitmap.h [[#include "platform/shell/Shell.h"]])
refused_case(LayerIncludesTests
  "app/Main.cpp includes tests/support/Helper.h, which lies in no layer"
  app/Main.cpp [[#include "tests/support/Helper.h"]])
refused_case(TestIncludesSourceFile
  "tests/app/rooms_test.cpp includes app/Main.cpp, a source file"
  tests/app/rooms_test.cpp [[#include "../../app/Main.cpp"]])
refused_case(FileInNoLayer
  "platform/extra/Thing.h lies in no layer"
  platform/extra/Thing.h [[#include "platform/rtl/UString.h"]])
