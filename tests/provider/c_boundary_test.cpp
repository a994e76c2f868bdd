// The boundary guard: an exception out of an entry's body becomes that kind of
// entry's failure answer, and an answer without exception passes unchanged.
#include <cmpidt.h>
#include <cmpift.h>
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/c_boundary.h"

namespace {

// What a body does: answer, or throw one kind of exception.
enum class Outcome { kAnswers, kBadAlloc, kLengthError, kNotAnException };

const char* NameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kAnswers:
      return "Answers";
    case Outcome::kBadAlloc:
      return "BadAlloc";
    case Outcome::kLengthError:
      return "LengthError";
    case Outcome::kNotAnException:
      return "NotAnException";
  }
  return "?";
}

// Throws as `outcome` says, from a call below the body as a real failure would.
void Meet(Outcome outcome) {
  switch (outcome) {
    case Outcome::kAnswers:
      return;
    case Outcome::kBadAlloc:
      throw std::bad_alloc();
    case Outcome::kLengthError:
      std::vector<int>().reserve(std::vector<int>().max_size() + 1);
      return;
    case Outcome::kNotAnException:
      throw 7;
  }
}

const Outcome kOutcomes[] = {Outcome::kAnswers, Outcome::kBadAlloc, Outcome::kLengthError,
                             Outcome::kNotAnException};

bool Throws(Outcome outcome) { return outcome != Outcome::kAnswers; }

// A broker that makes strings and nothing else; the texts it made are kept.
struct StringBroker {
  std::vector<std::string> made;
  std::vector<CMPIString> strings = std::vector<CMPIString>(8);
  CMPIBrokerEncFT encodings{};
  CMPIBroker broker{};

  StringBroker() {
    encodings.newString = &NewString;
    broker.hdl = this;
    broker.eft = &encodings;
  }

  static CMPIString* NewString(const CMPIBroker* mb, const char* data, CMPIStatus* /*rc*/) {
    auto* self = static_cast<StringBroker*>(mb->hdl);
    self->made.emplace_back(data);
    CMPIString& string = self->strings.at(self->made.size() - 1);
    string.hdl = const_cast<char*>(self->made.back().c_str());
    return &string;
  }
};

// Value entries: the given failure answer on any exception, the body's
// answer otherwise.
TEST(BoundaryGuard, ValueEntriesAnswerTheirFailureValueOnAnyException) {
  for (const Outcome outcome : kOutcomes) {
    SCOPED_TRACE(NameOf(outcome));
    EXPECT_EQ(halvet::AtCBoundary(-1,
                                  [&] {
                                    Meet(outcome);
                                    return 4;
                                  }),
              Throws(outcome) ? -1 : 4);
    int object = 0;
    int* const pointer = halvet::AtCBoundary(nullptr, [&] {
      Meet(outcome);
      return &object;
    });
    EXPECT_EQ(pointer, Throws(outcome) ? nullptr : &object);
    EXPECT_EQ(halvet::AtCBoundary(0,
                                  [&] {
                                    Meet(outcome);
                                    return 9;
                                  }),
              Throws(outcome) ? 0 : 9);
  }
}

// An entry without answer ends the body where it threw and returns.
TEST(BoundaryGuard, EntriesWithoutAnswerStopWhereTheBodyThrew) {
  for (const Outcome outcome : kOutcomes) {
    SCOPED_TRACE(NameOf(outcome));
    bool finished = false;
    halvet::AtCBoundary([&] {
      Meet(outcome);
      finished = true;
    });
    EXPECT_EQ(finished, !Throws(outcome));
  }
}

// MI functions: rc 1 with the out-of-memory text made on the broker; the
// body's own status when it did not throw.
TEST(BoundaryGuard, MiFunctionsAnswerRcOneWithAMessageOnAnyException) {
  for (const Outcome outcome : kOutcomes) {
    SCOPED_TRACE(NameOf(outcome));
    StringBroker broker;
    const CMPIStatus status = halvet::StatusAtCBoundary(&broker.broker, [&] {
      Meet(outcome);
      return CMPIStatus{CMPI_RC_ERR_NOT_FOUND, nullptr};
    });
    if (!Throws(outcome)) {
      EXPECT_EQ(status.rc, CMPI_RC_ERR_NOT_FOUND);
      EXPECT_EQ(status.msg, nullptr);
      EXPECT_TRUE(broker.made.empty());
      continue;
    }
    EXPECT_EQ(status.rc, CMPI_RC_ERR_FAILED);
    ASSERT_NE(status.msg, nullptr);
    EXPECT_STREQ(static_cast<const char*>(status.msg->hdl), "Out of memory");
    EXPECT_EQ(broker.made.size(), 1u);
  }
}

// Without a broker to make the text (none yet, or one without encodings) the
// status still says rc 1.
TEST(BoundaryGuard, MiFunctionsWithoutUsableBrokerAnswerRcOneWithoutMessage) {
  CMPIBroker noEncodings{};
  const CMPIBroker* const brokers[] = {nullptr, &noEncodings};
  for (const CMPIBroker* broker : brokers) {
    const CMPIStatus status = halvet::StatusAtCBoundary(broker, [&]() -> CMPIStatus {
      Meet(Outcome::kBadAlloc);
      return {CMPI_RC_OK, nullptr};
    });
    EXPECT_EQ(status.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(status.msg, nullptr);
  }
}

// Engine entries: -1 with 200 "Failed in memory allocation" recorded in the
// request; the request untouched when the body answered.
TEST(BoundaryGuard, EngineEntriesRecordMemoryExhaustionInTheRequest) {
  for (const Outcome outcome : kOutcomes) {
    SCOPED_TRACE(NameOf(outcome));
    AssocRequest request{};
    request.errorCode = CMPI_RC_ERR_INVALID_CLASS;
    request.errorMessage = "before";
    const int rc = halvet::EngineAtCBoundary(&request, [&] {
      Meet(outcome);
      return 2;
    });
    if (!Throws(outcome)) {
      EXPECT_EQ(rc, 2);
      EXPECT_EQ(request.errorCode, CMPI_RC_ERR_INVALID_CLASS);
      EXPECT_STREQ(request.errorMessage, "before");
      continue;
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(request.errorCode, CMPI_RC_ERROR);
    EXPECT_STREQ(request.errorMessage, "Failed in memory allocation");
  }
  // Without a request there is nothing to record in.
  EXPECT_EQ(halvet::EngineAtCBoundary(nullptr,
                                      [] {
                                        Meet(Outcome::kBadAlloc);
                                        return 0;
                                      }),
            -1);
}

}  // namespace
