#pragma once

namespace zelmo::engine {

// Base of the objects a plug-in leaves with its registrar; they live as long as the engine.
class Plugin {
public:
    virtual ~Plugin() = default;
};

}  // namespace zelmo::engine
