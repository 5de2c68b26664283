# Build constants: hosts, link targets and the default avatar are compiled in, never read
# at run time. A packager sets them with -D on the cmake command line.

# No public service answers the statistics API any more: the release default is a
# placeholder under the reserved .invalid domain, so a look-up fails cleanly (empty
# figures) until a packager points the build at a real service.
set(LARKBOX_STATS_SERVICE_HOST "stats-service.invalid" CACHE STRING
    "Host (and optional :port) of the player-statistics service, plain HTTP")
# The game's official statistics API. Each user brings a personal key (kept in the
# user's settings file, never built in); tests and the demo point this at a local
# stand-in.
set(LARKBOX_PUBG_API_HOST "api.pubg.com" CACHE STRING
    "Host (and optional :port) of the official statistics API, HTTPS")
set(LARKBOX_IMAGE_NETWORK_HOST "cdn.akamai.steamstatic.com" CACHE STRING
    "Host of the Steam image network that serves /steamcommunity/public/images/avatars/, HTTPS")
set(LARKBOX_DEFAULT_AVATAR_HASH "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb" CACHE STRING
    "Sub-folder and name of the avatar shown at start-up")
set(LARKBOX_TUTORIAL_VIDEO_URL "https://www.bilibili.com/video/av17640181/" CACHE STRING
    "Tutorial video page")
set(LARKBOX_FEEDBACK_CHAT_URL "http://wpa.qq.com/msgrd?v=3&uin=3148206652&site=qq&menu=yes" CACHE STRING
    "Feedback chat invitation page")
set(LARKBOX_PROFILE_PAGE_URL "http://steamcommunity.com/id/qelbrunix/" CACHE STRING
    "Author's profile page")
set(LARKBOX_MICROBLOG_URL "weibo.com/qelbrunix" CACHE STRING
    "Microblog address shown on the about page")
set(LARKBOX_CA_FILE "" CACHE FILEPATH
    "CA bundle for HTTPS; empty uses the system's trust store")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_constants.h.in
               ${CMAKE_BINARY_DIR}/generated/build_constants.h @ONLY)

add_library(larkbox_build_constants INTERFACE)
target_include_directories(larkbox_build_constants INTERFACE ${CMAKE_BINARY_DIR}/generated)
