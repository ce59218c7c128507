/*
 * Rebuilds the label from the prefix and the controller's current score on each frame tick, so a
 * score change needs no notification.
 */
#include "dismount/ScoreLabel.h"

#include "dismount/StairDismount.h"
#include "platform/ui/Text.h"

namespace game {

void ScoreLabel::reflect(eng::TypeBuilder<ScoreLabel>& t) {
    t.field("dismount", &ScoreLabel::dismount).field("prefix", &ScoreLabel::prefix);
}

void ScoreLabel::onFrameTick() {
    gameObject().requireComponent<eng::Text>().text = prefix + std::to_string(dismount->score);
}

}  // namespace game
