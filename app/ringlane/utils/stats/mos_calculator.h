#pragma once

namespace zelmo::ringlane {

// A simplified E-model estimate of the mean opinion score of a voice call.
class MosCalculator {
public:
    // Jitter and round-trip time in seconds, packet loss as a fraction; gives 1 to 4.5.
    static double calculateMos(double jitter, double packetLoss, double rtt);
};

}  // namespace zelmo::ringlane
