/*
 * Supplies what the fuzz targets have in common: one set of keys per process, a check that aborts
 * the run, a test for error bodies and a splitter for the input.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace zelmo::gateway::fuzzing {

// Members are built in their declared order: the folder exists before the store uses its path, and
// the authenticator comes last because it takes the store and clock.
Keys::Keys() : store(dir.path()), authenticator(store, clock, 30) {}

Keys& keys() {
    static Keys shared;
    return shared;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

bool errorShape(const QByteArray& body, std::initializer_list<const char*> textKeys) {
    // Exceptions are off, so malformed text gives a discarded value, which fails the object test
    // below.
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    for (const char* key : textKeys) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string()) {
            return false;
        }
    }
    return true;
}

// With count 3, "a\nb\nc\nd" gives "a", "b" and "c\nd".
std::vector<QByteArray> parts(const uint8_t* data, size_t size, int count) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<QByteArray> result;
    qsizetype from = 0;
    while (int(result.size()) < count - 1) {
        const qsizetype end = input.indexOf('\n', from);
        if (end < 0) {
            break;
        }
        result.push_back(input.mid(from, end - from));
        from = end + 1;
    }
    result.push_back(input.mid(from));
    // Pads short input with empty parts, so callers can index up to count - 1 without checking.
    result.resize(size_t(count));
    return result;
}

}  // namespace zelmo::gateway::fuzzing
