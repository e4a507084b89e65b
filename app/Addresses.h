#pragma once
// Every outside address the application names, kept in one place. The maker's own addresses are
// placeholders in the reserved example domains until the maker supplies real ones.

#include <string_view>

// The public Jitsi service; a room's address is this followed by the URL-encoded room name.
inline constexpr std::u16string_view ConferenceBaseAddress = u"https://meet.jit.si/";

// The two link buttons of the bottom strip.
inline constexpr std::u16string_view MakerWebsiteAddress = u"https://www.example.com/";
inline constexpr std::u16string_view MakerTelegramAddress = u"https://telegram.example.com/orlanda";

// The error page templates.
inline constexpr std::u16string_view MakerSiteDomain = u"www.example.com";
inline constexpr std::u16string_view MakerSiteAddress = u"http://www.example.com/";
inline constexpr std::u16string_view MakerCoverImageAddress = u"https://www.example.com/images/win7.jpg";
inline constexpr std::u16string_view JQueryAddress = u"http://code.jquery.com/jquery-2.0.3.min.js";
inline constexpr std::u16string_view BootstrapAddress =
    u"http://netdna.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js";
inline constexpr std::u16string_view FontAwesomeAddress =
    u"http://netdna.bootstrapcdn.com/font-awesome/4.3.0/css/font-awesome.min.css";
inline constexpr std::u16string_view BootstrapThemeAddress = u"http://themes.example.net/bootstrap/default/bootstrap.css";
inline constexpr std::u16string_view OutsideCompanyAddress = u"http://www.example.org/";
inline constexpr std::u16string_view OutsideCompanyDomain = u"www.example.org";
