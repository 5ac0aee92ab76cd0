#pragma once

#include "features/sms/data/sms_repository.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/domain/sms_template.h"
#include "features/sms/domain/sms_thread.h"

#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelmo {

// A new repository after every change the backend reports, so every list built on it loads again.
extern const state::Provider<std::shared_ptr<SmsRepository>> smsRepositoryProvider;

// Every conversation the user may read, without a search. Loads again when the signed-in profile
// changes and after every database revision; application-wide, never disposed.
extern const state::FutureProvider<std::vector<SmsThread>> smsThreadsProvider;

// One conversation's live messages, newest first, every one of them (ThreadMessagesFeed), by thread id. Subscribes again after every
// database revision (the old subscription is closed); never disposed.
extern const state::StreamProviderFamily<std::vector<SmsMessage>, QString> threadMessagesProvider;

// Every SMS template, by name descending. Loads again like smsThreadsProvider.
extern const state::FutureProvider<std::vector<SmsTemplate>> smsTemplatesProvider;

}  // namespace zelmo
