#include "stage/Combat.h"

namespace vc {
void fireVolley(World& /*world*/) {}
void bulletStep(World& /*world*/) {}
void hitBurst(World& /*world*/, const irr::core::vector3df& /*position*/, irr::video::ITexture* /*texture*/) {}
void shipBlast(World& /*world*/, const irr::core::vector3df& /*position*/) {}
void startDying(World& /*world*/, AIShip& /*ship*/) {}
void chargePower(World& /*world*/, int /*amount*/) {}
void explosionStep(World& /*world*/) {}
void pickupStep(World& /*world*/) {}
} // namespace vc
