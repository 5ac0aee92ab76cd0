#pragma once

#include <array>
#include <chrono>

namespace zelmo::supabase {

// Wait before reconnect or rejoin attempt `attempt` (0-based): 1, 2, 5, then 10 s.
inline std::chrono::milliseconds reconnectBackoff(int attempt) {
    static constexpr std::array<int, 4> kSeconds{1, 2, 5, 10};
    const auto index = static_cast<size_t>(attempt < 0 ? 0 : attempt);
    return std::chrono::seconds(kSeconds[index < kSeconds.size() ? index : kSeconds.size() - 1]);
}

}  // namespace zelmo::supabase
