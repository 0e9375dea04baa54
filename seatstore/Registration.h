#pragma once

namespace cafe::KolmSeatStore {

// Registers "KolmSeatStore.clsDataAccess" and "KolmSeatStore.clsSecurity" with the object factory.
// Calling it again is harmless.
void registerClasses();

} // namespace cafe::KolmSeatStore
