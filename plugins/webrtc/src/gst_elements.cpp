#include "plugins/gst_elements.h"

#include "engine/channel_error.h"

#include <vector>

namespace zelmo::plugins {
namespace {

engine::ChannelError internalError(const QString& message) { return engine::ChannelError(QStringLiteral("internal"), message); }

}  // namespace

GstElement* GstElements::make(const char* factory, const QString& name) {
    GstElement* element = gst_element_factory_make(factory, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!element) {
        throw internalError(QStringLiteral("GStreamer element missing: %1").arg(QLatin1String(factory)));
    }
    return element;
}

void GstElements::chain(GstElement* bin, std::initializer_list<GstElement*> elements) {
    GstElement* previous = nullptr;
    for (GstElement* element : elements) {
        gst_bin_add(GST_BIN(bin), element);
        if (previous && !gst_element_link(previous, element)) {
            throw internalError(QStringLiteral("cannot link %1 to %2")
                                    .arg(QString::fromUtf8(GST_ELEMENT_NAME(previous)), QString::fromUtf8(GST_ELEMENT_NAME(element))));
        }
        previous = element;
    }
}

void GstElements::setCaps(GstElement* capsFilter, const char* caps) {
    GstCaps* parsed = gst_caps_from_string(caps);
    g_object_set(capsFilter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
}

void GstElements::removeByPrefix(GstElement* bin, const QString& prefix) {
    std::vector<GstElement*> found;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (QString::fromUtf8(GST_ELEMENT_NAME(element)).startsWith(prefix)) {
            found.push_back(GST_ELEMENT(gst_object_ref(element)));
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    for (GstElement* element : found) {
        gst_element_set_locked_state(element, TRUE);
        gst_element_set_state(element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin), element);
        gst_object_unref(element);
    }
}

}  // namespace zelmo::plugins
