/*
 * Checks a header list that keeps "name: value" lines in order, looks names up without regard to
 * case, and can be filled line by line or from a raw block.
 */
#include <gtest/gtest.h>

#include "dfe/http/HttpHeader.h"

using namespace tarvo;

TEST(HttpHeaderTest, NamesMatchWithoutCaseAndAddReplacesTheFirst) {
  THttpHeader h;
  h.AddHeader("Content-Type", "text/xml");
  h.AddHeader("SOAPAction", "\"urn:a\"");
  h.AddHeader("content-type", "application/soap+xml");
  ASSERT_EQ(h.Count(), 2u);
  EXPECT_EQ(h[0], "content-type: application/soap+xml");
  EXPECT_EQ(h.GetHeaderValue("CONTENT-TYPE:"), "application/soap+xml");
  EXPECT_EQ(h.GetHeaderValue("Content"), "");  // a name, not a prefix
  EXPECT_FALSE(h.HasHeader("Authorization"));
  EXPECT_EQ(h.Text(), "content-type: application/soap+xml\r\nSOAPAction: \"urn:a\"\r\n");
  // The status line counts as an entry and the blank line does not, giving 3; the value loses its
  // outer spaces but keeps its own colon.
  h.SetText("HTTP/1.1 200 OK\r\nLocation:  https://h/x;a \r\n\r\nX: 1\n");
  EXPECT_EQ(h.Count(), 3u);
  EXPECT_EQ(h.GetHeaderValue("location"), "https://h/x;a");
  h.Clear();
  EXPECT_TRUE(h.Empty());
}
