#pragma once

namespace cafe::KolmDataEngine {

// Registers "KolmDataEngine.clsDataAccess" and "KolmDataEngine.clsSecurity" with the object factory.
// Programs call it once at start; calling it again is harmless.
void registerClasses();

} // namespace cafe::KolmDataEngine
