#pragma once

// Everything of the object model at once, for the areas built on it.
#include "platform/foundation/activation.h"
#include "platform/foundation/async_operation.h"
#include "platform/foundation/boxed_value.h"
#include "platform/foundation/com_ptr.h"
#include "platform/foundation/delegate.h"
#include "platform/foundation/dispatcher.h"
#include "platform/foundation/error.h"
#include "platform/foundation/event.h"
#include "platform/foundation/hstring.h"
#include "platform/foundation/object.h"
#include "platform/foundation/property_set.h"
#include "platform/foundation/string_vector.h"
#include "platform/foundation/uri.h"
#include "platform/foundation/weak_ref.h"
