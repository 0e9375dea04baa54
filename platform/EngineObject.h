#pragma once

namespace cafe {

// Common base of everything the object factory creates.
class EngineObject {
public:
    virtual ~EngineObject() = default;
};

} // namespace cafe
