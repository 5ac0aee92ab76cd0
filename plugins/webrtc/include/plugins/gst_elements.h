#pragma once

#include <QString>

#include <gst/gst.h>

#include <initializer_list>

namespace zelmo::plugins {

// Small helpers for building and taking apart pipeline branches. Failures throw ChannelError
// "internal".
class GstElements {
public:
    static GstElement* make(const char* factory, const QString& name = {});
    // Adds the elements to the bin and links them in order.
    static void chain(GstElement* bin, std::initializer_list<GstElement*> elements);
    static void setCaps(GstElement* capsFilter, const char* caps);
    // Stops and removes every element whose name starts with the prefix.
    static void removeByPrefix(GstElement* bin, const QString& prefix);
};

}  // namespace zelmo::plugins
