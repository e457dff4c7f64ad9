#include "match/match_sounds.h"

namespace ps {

void PlayMatchSound(MatchSound sound) { static_cast<void>(sound); }

}  // namespace ps
