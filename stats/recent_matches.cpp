#include "stats/recent_matches.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "stats/match_band.h"
#include "stats/match_cache.h"
#include "stats/match_list.h"
#include "stats/match_rows.h"
#include "stats/side_by_side.h"

namespace larkbox {

std::vector<std::optional<MatchSummary>> fetchMatchSummaries(
    const PubgApiAccess& access, const std::string& accountId,
    const std::vector<std::string>& matchIds, const Text& dataFolder, CancelToken& token) {
  MatchCache cache = MatchCache::read(dataFolder);
  std::vector<std::optional<MatchSummary>> summaries(matchIds.size());
  // An answer is read on a thread of its own, so that the next request goes out at
  // once: four stay on the way while the JSON of the ones in is read.
  std::mutex readersLock;
  std::vector<std::thread> readers;
  std::vector<std::function<void()>> requests;
  for (std::size_t i = 0; i < matchIds.size(); ++i) {
    summaries[i] = cache.find(matchIds[i], accountId);
    if (summaries[i]) continue;
    requests.emplace_back([&, i] {
      // A cancelled list sends nothing more.
      if (token.cancelled()) return;
      ApiAnswer answer =
          askPubgApi(access, matchPath(access.platform, matchIds[i]), ApiAnswerKind::Match, &token);
      if (answer.outcome != ApiOutcome::Answered || token.cancelled()) return;
      const std::lock_guard lock(readersLock);
      readers.emplace_back([&, i, body = std::move(answer.body)] {
        summaries[i] = readMatchSummary(body, accountId, &token);
      });
    });
  }
  if (requests.empty()) return summaries;
  runSideBySide(requests, kMatchRequestsAtOnce);
  for (std::thread& reader : readers) reader.join();
  // Oldest first, so that the newest match is the cache's newest entry.
  for (std::size_t i = matchIds.size(); i-- > 0;) {
    if (summaries[i]) cache.add(matchIds[i], accountId, *summaries[i]);
  }
  // Losing the file costs requests only: a failed write changes nothing shown.
  cache.write(dataFolder);
  return summaries;
}

void lookUpRecentMatches(LookUpContext& context, const PubgApiAccess& access, std::string accountId,
                         std::vector<std::string> matchIds) {
  if (matchIds.empty()) {
    showNoRecentMatches(context.window);
    return;
  }
  auto ids = std::make_shared<const std::vector<std::string>>(std::move(matchIds));
  const Text dataFolder = dataFolderFor(context.constants);
  using Summaries = std::vector<std::optional<MatchSummary>>;
  context.runner.run<Summaries>(
      Claim::Matches, ShowsBusy::No,
      [access, accountId = std::move(accountId), ids, dataFolder](CancelToken& token) {
        return fetchMatchSummaries(access, accountId, *ids, dataFolder, token);
      },
      [&window = context.window](Summaries& summaries) {
        std::vector<MatchRow> rows;
        for (const std::optional<MatchSummary>& summary : summaries) {
          if (summary) rows.push_back(matchRow(*summary));
        }
        showMatchBand(window, rows);
      });
}

}  // namespace larkbox
