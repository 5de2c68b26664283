// The player look-ups: the overview and the squad record of the name in the edit box
// "ID", read from a statistics service of the old kind or from the game's official
// API (which of them: stats/pubg_lookups.h), and the avatar pictures from the image
// network. The handlers work on the window only through WindowControls, keep what
// the look-ups share in the LookUpSession, and take their hosts and URL opener from
// ProgramConstants.
//
// What follows describes the statistics service of the old kind; the official API's
// look-ups, their figures and their messages are in stats/pubg_lookups.h.
//
// A handler reads the window, starts its exchanges on the BackgroundRunner and
// returns. The worker also parses the answer (into a document of its own) and reads
// the figures from it, within the answer's size cap; the window's thread then applies
// the result in the fixed order (the document into statsDoc, avatar, "标签EX22",
// captions). A newer look-up replaces an older one that is still
// running: the older one's result is never shown. No handler checks whether a step
// succeeded: a failed request shows as empty figures, a failed download as an empty
// picture. Every step runs with whatever the step before it produced.
#pragma once

#include "stats/lookup_context.h"
#include "text/text.h"

namespace larkbox {

// "http://<statsServiceHost>/pubgx/ajax2?callback=&nickname=<name>&list=2&_=". The
// name goes in exactly as typed: no trimming, no percent-encoding, so "&" in a name
// starts another query key and a blank stays a blank.
Text overviewRequestUrl(const ProgramConstants& constants, const Text& name);
// As above with "&region=as&type=squad&season=2017-pre5&_=" behind the name.
Text squadRequestUrl(const ProgramConstants& constants, const Text& name);

// The avatar rule: the text between the first
// `"https:\/\/<imageNetworkHost>\/steamcommunity\/public\/images\/avatars\/` and the first `.jpg"`
// behind it, markers matched ignoring ASCII case; empty when either marker is missing. The JSON
// escape "\/" inside the result is kept.
Text cutAvatarHash(const Text& response, const ProgramConstants& constants);

// Whether a cut avatar text has the image network's own form: two hex digits, a slash
// (escaped "\/" or plain "/") and forty hex digits. The answer comes over plain HTTP,
// so anyone on the way could write into it; any other text (a path that climbs, a
// query, other lengths) must never reach the download or the browser.
bool isAvatarName(const Text& hash);

// The avatar of an answer as the look-ups use it: cutAvatarHash when isAvatarName
// holds, else the empty text, as for an answer without an avatar.
Text checkedAvatarHash(const Text& response, const ProgramConstants& constants);

// "https://<imageNetworkHost>/steamcommunity/public/images/avatars/<hash>_full.jpg",
// the hash exactly as given (an empty hash gives "..._full.jpg" right behind the folder).
Text fullAvatarUrl(const ProgramConstants& constants, const Text& hash);
Text defaultAvatarUrl(const ProgramConstants& constants);
// The URL that is actually requested or opened: the JSON escape "\/" read as "/", so
// that the image network is asked for its real path.
Text avatarRequestUrl(const Text& avatarUrl);

// Created event of the window: the default avatar into "图片框EX2" when it arrives,
// also when the download brings nothing. The window is shown without waiting for it;
// an overview look-up started meanwhile supersedes it.
void loadDefaultAvatar(LookUpContext& context);
// Click on "图片框EX2": the name in "ID" is read, once for the whole click, and the
// source is chosen (chooseLookUpSource, which may ask for a key, and a cancelled dialog
// ends the click). On the service: overview request and its parse, then on the
// window's thread: the document into statsDoc, the avatar, "标签EX22" shown, the seven
// figures (figure_rows.h). "Tab" shows the overview page as soon as the click starts.
void lookUpOverview(LookUpContext& context);
// Click on "标签EX22", its look-up part: the full-size avatar of the last overview's
// player, cut again from overviewResponse into the session's avatarHash; the URL the
// click hands to the opener (shell/navigation.h).
Text fullAvatarOfLastOverview(LookUpContext& context);
// Click on "标签EX11": page 4 at once, then the name is read and the source chosen as
// above, then the squad request and the five figures.
void lookUpSquad(LookUpContext& context);

}  // namespace larkbox
