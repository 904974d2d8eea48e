#pragma once
// The Firebird layer in one include.
#include "db/fb/Attachment.h"
#include "db/fb/Blob.h"
#include "db/fb/Error.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Services.h"
#include "db/fb/Transaction.h"
