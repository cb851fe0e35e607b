// Record buffers, the row cache, sort specifications, bind variables and statement batches.
#include "datamgr/sql/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/reg_records.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/engine_test_util.h"
#include "datamgr/tests/store_test_util.h"

namespace {

using storetest::StoreTest;

// The row cache as text: the rows ("a|b" per row, "-" for an empty row), the current index and
// the indexed ids in row order, e.g. "[x, y|1] cur 1 ids x:0 y:1".
std::string Describe(COVDataList& list) {
    std::string text = "[";
    const int current = list.GetCurrentRowIndex();
    std::vector<std::string> ids(static_cast<size_t>(list.GetNumRows()));
    for (int i = 0; i < list.GetNumRows(); ++i) {
        list.SetCurrentRowIndex(i);
        std::string row;
        for (int c = 0; c < 8; ++c) {
            std::string value;
            list.GetDataValue(c, value);
            row += (c ? "|" : "") + value;
        }
        while (!row.empty() && row.back() == '|') row.pop_back();
        text += (i ? ", " : "") + (row.empty() ? std::string("-") : row);
    }
    if (current >= 0) list.SetCurrentRowIndex(current);
    text += "] cur " + std::to_string(list.GetCurrentRowIndex());
    for (const char* id : {"a", "b", "c", "d", "e", "f", "n"}) {
        int index = -1;
        if (list.GetIdIndex(id, index)) text += std::string(" ") + id + ":" + std::to_string(index);
    }
    return text;
}

// Rows a..e with ids a..e, current row set to current.
void FiveRows(COVDataList& list, int current) {
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        list.AppendRow(0);
        list.SetDataValue(0, id);
        list.AddIdValue(id);
    }
    list.SetCurrentRowIndex(current);
}

TEST(RowCacheTest, KeepsRowsPositionAndIdsAsTheOperationsSay) {
    struct Case {
        const char* what;
        std::function<void(COVDataList&)> ops;
        const char* want;
    };
    const Case cases[] = {
        {"a new cache has no row", [](COVDataList&) {}, "[] cur -1"},
        {"inserting into an empty cache makes row 0 current", [](COVDataList& l) { l.InsertRow(2); },
         "[-] cur 0"},
        {"appending to an empty cache likewise", [](COVDataList& l) { l.AppendRow(0); }, "[-] cur 0"},
        {"append goes after the current row",
         [](COVDataList& l) {
             FiveRows(l, 1);
             l.AppendRow(0);
             l.SetDataValue(0, "n");
         },
         "[a, b, n, c, d, e] cur 2 a:0 b:1 c:2 d:3 e:4"},
        {"an id added for an inserted row moves the later rows up",
         [](COVDataList& l) {
             FiveRows(l, 2);
             l.InsertRow(0);
             l.SetDataValue(0, "n");
             l.AddIdValue("n");
         },
         "[a, b, n, c, d, e] cur 2 a:0 b:1 c:3 d:4 e:5 n:2"},
        {"an id added twice keeps its first row",
         [](COVDataList& l) {
             FiveRows(l, 4);
             l.SetCurrentRowIndex(0);
             EXPECT_EQ(l.AddIdValue("e"), 0);
         },
         "[a, b, c, d, e] cur 0 a:0 b:1 c:2 d:3 e:4"},
        {"deleting a middle row: its id first, then the row",
         [](COVDataList& l) {
             FiveRows(l, 1);
             const std::string id = "b";
             l.DeleteIdValue(&id);
             EXPECT_EQ(l.DeleteRow(), 0);
         },
         "[a, c, d, e] cur 1 a:0 c:1 d:2 e:3"},
        {"deleting the last row makes the new last row current",
         [](COVDataList& l) {
             FiveRows(l, 4);
             l.DeleteRow();
         },
         "[a, b, c, d] cur 3 a:0 b:1 c:2 d:3 e:4"},
        {"deleting the only row leaves no current row",
         [](COVDataList& l) {
             l.AppendRow(1);
             l.DeleteRow();
         },
         "[] cur -1"},
        {"a value past the row's end grows it with empty columns",
         [](COVDataList& l) {
             l.AppendRow(3);
             l.SetDataValue(0, "x");
             l.SetDataValue(5, "y");
         },
         "[x|||||y] cur 0"},
        {"moves stop at the ends",
         [](COVDataList& l) {
             FiveRows(l, 0);
             EXPECT_EQ(l.GotoPriorRow(), 0);
             EXPECT_EQ(l.GotoLastRow(), 1);
             EXPECT_EQ(l.GotoNextRow(), 0);
             EXPECT_EQ(l.GotoPriorRow(), 1);
         },
         "[a, b, c, d, e] cur 3 a:0 b:1 c:2 d:3 e:4"},
        {"an index outside the rows leaves the position",
         [](COVDataList& l) {
             FiveRows(l, 2);
             EXPECT_EQ(l.SetCurrentRowIndex(5), 27390);
             EXPECT_EQ(l.SetCurrentRowIndex(-1), 27390);
         },
         "[a, b, c, d, e] cur 2 a:0 b:1 c:2 d:3 e:4"},
        {"adjusting the ids from the current row on",
         [](COVDataList& l) {
             FiveRows(l, 3);
             l.AdjustIdIndexes(0);
         },
         "[a, b, c, d, e] cur 3 a:0 b:1 c:2 d:4 e:5"},
        {"Empty forgets everything",
         [](COVDataList& l) {
             FiveRows(l, 3);
             l.m_nDiscarded = 4;
             l.Empty();
             EXPECT_EQ(l.m_nDiscarded, 0);
         },
         "[] cur -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVDataList list;
        c.ops(list);
        EXPECT_EQ(Describe(list), c.want);
    }
}

// Thousands of ids, so that the index grows and its searches run into one another: rows
// appended, inserted in front and deleted from the middle as the fills and writes do, the index
// checked against the rows' own ids after every step, then emptied and filled again.
TEST(RowCacheTest, IdIndexFollowsTheRowsThroughGrowthInsertsAndDeletes) {
    COVDataList list;
    std::vector<std::string> rows;  // the id of each row, in row order
    std::vector<std::string> gone;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (size_t i = 0; i < rows.size(); ++i) {
            int index = -1;
            ASSERT_EQ(list.GetIdIndex(rows[i], index), 1) << rows[i];
            ASSERT_EQ(index, static_cast<int>(i)) << rows[i];
        }
        for (const std::string& id : gone) ASSERT_EQ(list.HasIdValue(id), 0) << id;
    };
    uint32_t draw = 7;
    auto next = [&draw](uint32_t range) {
        draw = draw * 1103515245u + 12345u;
        return (draw >> 8) % range;
    };
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 3000; ++n) {
            const std::string id = "1-R" + std::to_string(round) + "-" + std::to_string(n);
            if (n % 7 == 3 && !rows.empty()) {
                // In front, as the reverse fill puts rows.
                list.GotoFirstRow();
                list.InsertRow(0);
                ASSERT_EQ(list.AddIdValue(id), 1);
                rows.insert(rows.begin(), id);
            } else {
                list.GotoLastRow();
                list.AppendRow(0);
                // Every other id by the hash its prefetch gave, as the fetch indexes it.
                ASSERT_EQ(n % 2 ? list.AddIdValue(id, list.PrefetchIdSlot(id)) : list.AddIdValue(id), 1);
                rows.push_back(id);
            }
            ASSERT_EQ(list.AddIdValue(id), 0);  // a duplicate keeps its row
            if (n % 5 == 4) {
                const int at = static_cast<int>(next(static_cast<uint32_t>(rows.size())));
                list.SetCurrentRowIndex(at);
                const std::string removed = rows[static_cast<size_t>(at)];
                list.DeleteIdValue(&removed);
                ASSERT_EQ(list.DeleteRow(), 0);
                rows.erase(rows.begin() + at);
                gone.push_back(removed);
            }
            if (n % 500 == 499) check("filling");
        }
        check("filled");
        list.Empty();
        for (const std::string& id : rows) gone.push_back(id);
        rows.clear();
        check("emptied");
    }
}

// Ids of every length across the index's word reads, each beside ids that differ from it in one
// byte only, indexed from views into a buffer whose bytes after the id differ from those after
// the copy that looks it up: each is found at its own row and no other id, and after half are
// deleted the rest still are.
TEST(RowCacheTest, IdsOfEveryLengthAreFoundByTheirBytesAlone) {
    COVDataList list;
    std::vector<std::string> ids;
    for (size_t length = 0; length <= 40; ++length) {
        const std::string base(length, 'k');
        ids.push_back(base);
        for (size_t at = 0; at < length; ++at) {
            std::string other = base;
            other[at] = 'm';
            ids.push_back(other);
        }
    }
    auto viewed = [](const std::string& id, char after) { return id + std::string(8, after); };
    for (const std::string& id : ids) {
        list.GotoLastRow();
        list.AppendRow(0);
        const std::string held = viewed(id, 'x');
        ASSERT_EQ(list.AddIdValue(std::string_view(held.data(), id.size())), 1) << '"' << id << '"';
    }
    auto check = [&](size_t from, size_t step, int wantRowBy) {
        for (size_t i = from; i < ids.size(); i += step) {
            const std::string looked = viewed(ids[i], 'y');
            int index = -1;
            ASSERT_EQ(list.GetIdIndex(std::string_view(looked.data(), ids[i].size()), index), 1) << '"' << ids[i] << '"';
            EXPECT_EQ(index, wantRowBy ? static_cast<int>(i) / wantRowBy : static_cast<int>(i)) << '"' << ids[i] << '"';
        }
    };
    check(0, 1, 0);
    // Every odd row deleted from the end back, so that the rows before keep their numbers.
    for (size_t i = ids.size(); i-- > 0;) {
        if (i % 2 == 0) continue;
        list.SetCurrentRowIndex(static_cast<int>(i));
        list.DeleteIdValue(&ids[i]);
        ASSERT_EQ(list.DeleteRow(), 0);
    }
    check(0, 2, 2);
    for (size_t i = 1; i < ids.size(); i += 2) EXPECT_EQ(list.HasIdValue(ids[i]), 0) << '"' << ids[i] << '"';
}

// Fetched rows keep their texts while rows around them are deleted (a forward-only fetch keeps
// one row of tens of thousands), edited, or larger than the blocks rows are cut from, and read
// the same one column at a time as all at once.
TEST(RowCacheTest, FetchedRowsKeepTheirTextsThroughDeletesEditsAndLargeRows) {
    COVDataList list;
    auto texts = [](int n) {
        // Rows of short texts, of more than 255 bytes and of more than 65535 bytes.
        const std::string last = n % 1000 == 7 ? std::string(70000, 'L')
                                 : n % 100 == 9 ? std::string(300 + static_cast<size_t>(n % 7), 'M')
                                                : std::to_string(n * 3);
        return std::vector<std::string>{"id-" + std::to_string(n), std::string(static_cast<size_t>(n % 37), 'x'), last};
    };
    auto add = [&](int n) {
        const std::vector<std::string> t = texts(n);
        const std::string_view values[] = {t[0], t[1], t[2]};
        list.AddRowValues(values, 3, 1);
    };
    auto same = [&](int n) {
        const std::vector<std::string> t = texts(n);
        std::string_view all[4];
        ASSERT_EQ(list.DataViews(all, 4), 3);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(list.DataView(c), t[static_cast<size_t>(c)]) << n << " column " << c;
            ASSERT_EQ(all[c], t[static_cast<size_t>(c)]) << n << " column " << c;
        }
        std::string_view one[1];
        ASSERT_EQ(list.DataViews(one, 1), 3);  // only as many as asked for are written
        ASSERT_EQ(one[0], t[0]);
    };
    // Forward only: each new row after the last, the row before it deleted.
    for (int n = 0; n < 40000; ++n) {
        add(n);
        if (n > 0) {
            list.SetCurrentRowIndex(0);
            ASSERT_EQ(list.DeleteRow(), 0);
        }
        ASSERT_EQ(list.GetNumRows(), 1);
        ASSERT_NO_FATAL_FAILURE(same(n));
    }
    // Many rows kept, every third deleted, some edited; all read back.
    list.Empty();
    EXPECT_EQ(list.DataViews(nullptr, 0), 0);
    std::vector<int> kept;
    for (int n = 0; n < 9000; ++n) {
        add(n);
        kept.push_back(n);
    }
    for (int i = static_cast<int>(kept.size()) - 1; i >= 0; i -= 3) {
        list.SetCurrentRowIndex(i);
        ASSERT_EQ(list.DeleteRow(), 0);
        kept.erase(kept.begin() + i);
    }
    list.SetCurrentRowIndex(5);
    ASSERT_EQ(list.SetDataValue(4, "edited"), 0);
    // Several columns in one change; with a negative column none is set.
    list.SetCurrentRowIndex(6);
    const int columns[] = {1, 5};
    const std::string_view values[] = {"one", "five"};
    ASSERT_EQ(list.SetDataValues(columns, values, 2), 0);
    const int negative[] = {0, -1};
    EXPECT_EQ(list.SetDataValues(negative, values, 2), OVMSG_DATALIST_NO_ROW);
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(list.SetCurrentRowIndex(static_cast<int>(i)), 0);
        if (i == 5) {
            EXPECT_EQ(list.DataView(0), texts(kept[i])[0]);
            EXPECT_EQ(list.DataView(3), "");
            EXPECT_EQ(list.DataView(4), "edited");
            continue;
        }
        if (i == 6) {
            const std::vector<std::string> t = texts(kept[i]);
            const std::string_view want[] = {t[0], "one", t[2], "", "", "five"};
            std::string_view all[6];
            ASSERT_EQ(list.DataViews(all, 6), 6);
            for (int c = 0; c < 6; ++c) EXPECT_EQ(all[c], want[c]) << "column " << c;
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(same(kept[i]));
    }
}

// Rows a maker writes column by column read as the rows the list makes of the same texts, at the
// edges of the ends' widths (255 and 256 bytes of text, 65535 and 65536), larger than a quarter
// chunk, of no column and of empty texts, with more room given than the texts take and with a row
// begun and given up before them; the list keeps the rows the maker lets go.
TEST(RowCacheTest, RowsAMakerWritesReadAsTheRowsTheListMakes) {
    const std::string e = "\xc3\xa9";  // two bytes
    const std::vector<std::vector<std::string>> rows = {
        {"id-0", "", "short"},
        {},
        {"", "", ""},
        {"id-3", std::string(249, 'a'), "x"},        // 254 bytes
        {"id-4", std::string(249, 'b'), "xy"},       // 255
        {"id-5", std::string(249, 'c'), "xyz"},      // 256
        {"id-6", e + e + e, std::string(300, 'd')},  // multibyte, wider ends
        {"id-7", std::string(65530, 'e'), "x"},      // 65535, larger than a quarter chunk
        {"id-8", std::string(65530, 'f'), "xy"},     // 65536
        {"id-9", "", std::string(40000, 'g'), ""},
        {"id-10", "last"},
    };
    COVRowMaker maker;
    COVDataList made, built;
    std::vector<std::vector<std::string_view>> views(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const std::vector<std::string_view> texts(rows[r].begin(), rows[r].end());
        const int n = static_cast<int>(texts.size());
        size_t bytes = 0;
        for (std::string_view t : texts) bytes += t.size();
        views[r].resize(texts.size());
        if (r % 3 == 1) {
            COVRowWriter dropped = maker.Begin(n + 1, bytes + 9, views[r].data());
            for (int c = 0; c < n; ++c) dropped.Put(c, "dropped");
        }
        COVRowWriter row = maker.Begin(n, bytes + (r % 2 ? 0 : 300), views[r].data());
        ASSERT_TRUE(row);
        for (int c = 0; c < n; ++c) row.Put(c, texts[static_cast<size_t>(c)]);
        const COVMadeRow m = maker.End(row);
        ASSERT_TRUE(m);
        EXPECT_EQ(m.views, views[r].data());
        std::vector<std::string_view> read(texts.size() + 1);
        EXPECT_EQ(COVRowMaker::Views(m.block, read.data(), n + 1), n);
        for (int c = 0; c < n; ++c) {
            EXPECT_EQ(views[r][static_cast<size_t>(c)], texts[static_cast<size_t>(c)]) << "column " << c;
            EXPECT_EQ(read[static_cast<size_t>(c)].data(), views[r][static_cast<size_t>(c)].data()) << "column " << c;
            EXPECT_EQ(COVRowMaker::View(m.block, c), texts[static_cast<size_t>(c)]) << "column " << c;
        }
        made.AddMadeRow(m, 1);
        built.AddRowValues(texts.data(), n, 1);
        if (r % 4 == 2) maker.Release();
    }
    maker.Release();
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(made.SetCurrentRowIndex(static_cast<int>(r)), 0);
        ASSERT_EQ(built.SetCurrentRowIndex(static_cast<int>(r)), 0);
        std::string_view got[5], want[5];
        ASSERT_EQ(made.DataViews(got, 5), built.DataViews(want, 5));
        for (size_t c = 0; c < rows[r].size(); ++c) {
            EXPECT_EQ(got[c], want[c]) << "column " << c;
            EXPECT_EQ(got[c], rows[r][c]) << "column " << c;
        }
        EXPECT_EQ(made.DataView(static_cast<int>(rows[r].size())), "");
    }
}

// Ids a fetch leaves for the index to take when it is first used answer every look-up as ids
// indexed at once do: two lists given the same steps, one indexing each fetched row's id at once
// and one leaving it, hold the same ids at the same rows after every step, and refuse the same
// duplicates.
TEST(RowCacheTest, IdsIndexedLaterAnswerAsIdsIndexedAtOnce) {
    // A fetched row with id in column 1 (the later list leaves its id where it may).
    auto fetch = [](COVDataList& list, bool later, const std::string& id) {
        list.GotoLastRow();
        const std::string_view values[] = {"x", id, "y"};
        list.AddRowValues(values, 3, 1);
        return later && list.AddIdLater(1) ? 1 : list.AddIdValue(id);
    };
    using Step = std::function<int(COVDataList&, bool)>;
    auto fetches = [&](int from, int count) {
        return Step([=](COVDataList& list, bool later) {
            int added = 0;
            for (int n = from; n < from + count; ++n) added += fetch(list, later, "1-F" + std::to_string(n));
            return added;
        });
    };
    auto at = [](int row, Step then) {
        return Step([=](COVDataList& list, bool later) {
            list.SetCurrentRowIndex(row);
            return then(list, later);
        });
    };
    const Step deleteRow = [](COVDataList& list, bool) {
        const std::string id(list.DataView(1));
        list.DeleteIdValue(&id);
        return static_cast<int>(list.DeleteRow());
    };
    const Step insertFront = [](COVDataList& list, bool) {
        list.GotoFirstRow();
        list.InsertRow(0);
        list.SetDataValue(1, "1-N");
        return list.AddIdValue("1-N");
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a fetch nobody looks into", {fetches(0, 300)}},
        {"a look-up, then more rows", {fetches(0, 50), at(10, [](COVDataList& l, bool) { return l.HasIdValue("1-F7"); }),
                                       fetches(50, 50)}},
        {"a duplicate after a look-up is refused",
         {fetches(0, 20), at(2, [](COVDataList& l, bool) { return l.HasIdValue("1-F3"); }),
          [&](COVDataList& l, bool later) { return fetch(l, later, "1-F3"); }, fetches(20, 5)}},
        {"a row inserted before the rows left for later",
         {fetches(0, 30), insertFront, fetches(30, 30)}},
        {"a row deleted among them, one after them",
         {fetches(0, 30), at(12, deleteRow), fetches(30, 5), at(34, deleteRow)}},
        // Its id stays in the index, at the number the row had, as an id indexed at once would.
        {"a row deleted without its id", {fetches(0, 30), at(5, [](COVDataList& l, bool) {
                                              return static_cast<int>(l.DeleteRow());
                                          }),
                                          fetches(30, 5)}},
        {"the id of a row left for later changed",
         {fetches(0, 10), at(4, [](COVDataList& l, bool) { return static_cast<int>(l.SetDataValue(1, "1-X")); })}},
        {"rows moved up and down", {fetches(0, 10), at(3, [](COVDataList& l, bool) {
                                        l.AdjustIdIndexes(0);
                                        return 0;
                                    }),
                                    fetches(10, 3)}},
        {"a row without an id", {fetches(0, 5), [&](COVDataList& l, bool later) { return fetch(l, later, ""); },
                                 fetches(5, 5), [&](COVDataList& l, bool later) { return fetch(l, later, ""); }}},
        {"the index cleared, and the list emptied",
         {fetches(0, 40), [](COVDataList& l, bool) {
              l.DeleteIdValue(nullptr);
              return 0;
          },
          fetches(40, 10), [](COVDataList& l, bool) {
              l.Empty();
              return 0;
          },
          fetches(0, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each step's outcome on lists given the steps before it (a look-up would index what waits).
        for (size_t steps = 1; steps <= c.steps.size(); ++steps) {
            SCOPED_TRACE(steps);
            COVDataList now, later;
            for (size_t step = 0; step < steps; ++step) EXPECT_EQ(c.steps[step](later, true), c.steps[step](now, false));
            ASSERT_EQ(Describe(later), Describe(now));
            for (int n = -1; n < 320; ++n) {
                const std::string id = n < 0 ? std::string("1-N") : "1-F" + std::to_string(n);
                int atLater = -1, atNow = -1;
                ASSERT_EQ(later.GetIdIndex(id, atLater), now.GetIdIndex(id, atNow)) << id;
                ASSERT_EQ(atLater, atNow) << id;
            }
            ASSERT_EQ(later.HasIdValue(""), now.HasIdValue(""));
            ASSERT_EQ(later.HasIdValue("1-X"), now.HasIdValue("1-X"));
        }
    }
    // Nothing is indexed until the index is used; a look-up indexes every row left for it.
    COVDataList list;
    for (int n = 0; n < 5; ++n) ASSERT_EQ(fetch(list, true, "1-F" + std::to_string(n)), 1);
    EXPECT_TRUE(list.TakesIdsLater());
    // The current row's id is known to wait without the index.
    EXPECT_TRUE(list.CurrentIdWaits("1-F4"));
    EXPECT_FALSE(list.CurrentIdWaits("1-F3"));
    list.SetCurrentRowIndex(3);
    EXPECT_TRUE(list.CurrentIdWaits("1-F3"));
    EXPECT_TRUE(list.TakesIdsLater());
    EXPECT_EQ(list.HasIdValue("1-F4"), 1);
    EXPECT_FALSE(list.CurrentIdWaits("1-F3"));  // indexed now
    list.GotoLastRow();
    EXPECT_FALSE(list.TakesIdsLater());
    EXPECT_EQ(fetch(list, true, "1-F5"), 1);  // indexed at once now
    EXPECT_EQ(fetch(list, true, "1-F5"), 0);
}

TEST(RowCacheTest, WithoutACurrentRowReadsAndWritesFailWith27390) {
    COVDataList list;
    std::string value = "kept";
    EXPECT_EQ(list.GetDataValue(0, value), 27390);
    EXPECT_EQ(list.SetDataValue(0, "x"), 27390);
    EXPECT_EQ(list.DeleteRow(), 27390);
    EXPECT_EQ(list.GetErrorCode(), 27390);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(list.AddIdValue("a"), 0);  // an id needs a row to point at
    EXPECT_EQ(list.HasIdValue("a"), 0);
    list.AppendRow(1);
    EXPECT_EQ(list.SetDataValue(-1, "x"), 27390);
    EXPECT_EQ(list.GetDataValue(7, value), 0);
    EXPECT_EQ(value, "");
}

// Slots of a record as text: "a,-,c" with "-" for a slot without value, then "/" and the new
// values while they are kept.
std::string Slots(const COVRecord& r) {
    auto part = [](int count, auto get) {
        std::string text;
        for (int16_t i = 0; i < count; ++i) {
            const std::string* v = nullptr;
            get(i, v);
            text += (i ? "," : "") + (v ? *v : std::string("-"));
        }
        return text;
    };
    std::string text = part(r.GetNumFieldData(), [&](int16_t i, const std::string*& v) { r.GetFieldData(i, v); });
    if (r.GetNumNewFieldData())
        text += "/" + part(r.GetNumNewFieldData(), [&](int16_t i, const std::string*& v) { r.GetNewFieldData(i, v); });
    return text;
}

// The registered records against a map doing the same steps, through the search in turn and,
// past its limit, the index by id, and back below it: every id finds what the map holds.
TEST(RegRecordsTest, RecordsAreFoundUnderTheirIdsAsAMapHoldsThem) {
    COVRegRecords held;
    std::map<std::string, COVRecord*> expected;
    std::vector<COVRecord> records(3);
    const auto idOf = [](int n) { return n % 3 == 0 ? "1-" + std::to_string(n) : "1-LONGER-ROW-ID-" + std::to_string(n); };
    const auto check = [&](const std::string& step) {
        ASSERT_EQ(held.Size(), expected.size()) << step;
        std::map<std::string, COVRecord*> listed;
        for (size_t i = 0; i < held.Size(); ++i) listed[held.At(i).id] = held.At(i).record;
        EXPECT_EQ(listed, expected) << step;
        for (int n = 0; n < 60; ++n) {
            auto it = expected.find(idOf(n));
            EXPECT_EQ(held.Find(idOf(n)), it == expected.end() ? nullptr : it->second) << step << " " << idOf(n);
        }
    };
    const size_t most = 2 * COVRegRecords::kIndexFrom + 5;
    for (size_t n = 0; n < most; ++n) {
        const std::string id = idOf(static_cast<int>(n));
        held.Put(id, &records[n % 3]);
        expected[id] = &records[n % 3];
        if (n + 1 == COVRegRecords::kIndexFrom || n == COVRegRecords::kIndexFrom) check("put " + id);
    }
    check("put all");
    // A put again replaces; a drop for another record than the one held leaves the entry.
    held.Put(idOf(4), &records[0]);
    expected[idOf(4)] = &records[0];
    held.Drop(idOf(5), &records[0]);
    held.Drop(idOf(99), &records[0]);
    check("replaced");
    for (size_t n = 0; n + 3 < most; n += 2) {
        held.Drop(idOf(static_cast<int>(n)), expected[idOf(static_cast<int>(n))]);
        expected.erase(idOf(static_cast<int>(n)));
    }
    check("half dropped");
    for (size_t n = 1; n < most; n += 2) {
        held.Drop(idOf(static_cast<int>(n)), expected[idOf(static_cast<int>(n))]);
        expected.erase(idOf(static_cast<int>(n)));
        if (expected.size() == 3) check("three left");
    }
    held.Put(idOf(7), &records[2]);
    expected[idOf(7)] = &records[2];
    check("put after drops");
    held.Clear();
    expected.clear();
    check("cleared");
}

// A move of a record from one id to another leaves the entries as a drop and a put leave them,
// in the same order: from each entry, held by the record or another, or from an id not held, to
// a new id, its own, or one another entry holds; few entries and past the index's limit.
TEST(RegRecordsTest, AMoveLeavesWhatADropAndAPutLeave) {
    std::vector<COVRecord> records(3);
    const auto idOf = [](int n) { return n % 2 ? "1-" + std::to_string(n) : "1-LONGER-ROW-ID-" + std::to_string(n); };
    const auto entries = [](const COVRegRecords& held) {
        std::vector<std::pair<std::string, COVRecord*>> listed;
        for (size_t i = 0; i < held.Size(); ++i) listed.emplace_back(held.At(i).id, held.At(i).record);
        return listed;
    };
    const int indexFrom = static_cast<int>(COVRegRecords::kIndexFrom);
    for (int size : {1, 2, 3, 6, indexFrom, indexFrom + 3}) {
        COVRegRecords start;
        for (int n = 0; n < size; ++n) start.Put(idOf(n), &records[n % 3]);
        for (int from = 0; from <= size; ++from) {
            for (int to : {from, (from + 1) % (size + 1), size, size + 7}) {
                for (COVRecord& record : records) {
                    COVRegRecords moved = start;
                    COVRegRecords stepped = start;
                    moved.Move(idOf(from), idOf(to), &record);
                    stepped.Drop(idOf(from), &record);
                    stepped.Put(idOf(to), &record);
                    const std::string step = std::to_string(size) + " entries, " + idOf(from) + " to " + idOf(to) +
                                             ", record " + std::to_string(&record - records.data());
                    EXPECT_EQ(entries(moved), entries(stepped)) << step;
                    for (int n = 0; n < size + 8; ++n)
                        EXPECT_EQ(moved.Find(idOf(n)), stepped.Find(idOf(n))) << step << " " << idOf(n);
                }
            }
        }
    }
}

TEST(RecordTest, SlotsKeepTheirOwnCopiesAsTheOperationsSay) {
    const std::string a = "a", b = "b", c = "c", empty;
    struct Case {
        const char* what;
        std::function<void(COVRecord&)> ops;
        const char* want;
        int editing;
    };
    const Case cases[] = {
        {"slots grow to a set index, new slots without value",
         [&](COVRecord& r) { r.SetFieldData(2, &c); }, "-,-,c", 0},
        {"a null value stores no value",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.SetFieldData(0, nullptr);
         },
         "-", 0},
        {"InitFieldData gives empty slots",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.InitFieldData(3);
         },
         "-,-,-", 0},
        {"editing copies the current values",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.AddFieldData(&b);
             r.InitNewFieldData();
             r.SetNewFieldData(1, &c);
         },
         "a,b/a,c", 1},
        {"saving: new values replace, a null new value leaves no value",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.AddFieldData(&b);
             r.InitNewFieldData();
             r.SetNewFieldData(0, nullptr);
             r.SetNewFieldData(2, &c);
             r.SaveNewFieldData();
         },
         "-,b,c", 0},
        {"dropping the edit keeps the current values",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.InitNewFieldData();
             r.SetNewFieldData(0, &b);
             r.EmptyNewFieldData();
         },
         "a", 0},
        {"a negative slot is ignored",
         [&](COVRecord& r) {
             r.AddFieldData(&a);
             r.SetFieldData(-1, &b);
         },
         "a", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        COVRecord r;
        k.ops(r);
        EXPECT_EQ(Slots(r), k.want);
        EXPECT_EQ(r.m_bEditing, k.editing);
    }
    // The record keeps its own copy.
    std::string text = "before";
    COVRecord r;
    r.SetFieldData(0, &text);
    text = "after";
    EXPECT_EQ(Slots(r), "before");
    (void)empty;
}

// Filling reuses a slot's string: a longer, shorter, empty value and a slot past the end or
// without a string each read back as assigned, and a kept slot's string is the same object.
TEST(RecordTest, AssignedValuesReuseTheSlotsStrings) {
    COVRecord r;
    r.KeepFieldData(2);
    const std::string longText(300, 'q');
    r.AssignFieldData(0, "short");
    r.AssignFieldData(3, "past the end");
    EXPECT_EQ(Slots(r), "short,-,-,past the end");
    const std::string* first = nullptr;
    r.GetFieldData(0, first);
    for (std::string_view value : {std::string_view(longText), std::string_view("ab"), std::string_view(),
                                   std::string_view("abcdefghijklmnopqrstuvwxyz")}) {
        r.AssignFieldData(0, value);
        const std::string* now = nullptr;
        r.GetFieldData(0, now);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, first);
        EXPECT_EQ(*now, value);
        EXPECT_EQ(now->c_str()[now->size()], '\0');
    }
    r.ClearFieldData(0);
    r.AssignFieldData(0, "again");
    r.AssignFieldData(-1, "nowhere");
    EXPECT_EQ(Slots(r), "again,-,-,past the end");
}

// A record filled from rows in one call: each slot reads back its column's text, of every length
// from empty to past the short copies, growing and shrinking from row to row, with slots named
// out of order, one past the record's slots and one without a string.
TEST(RecordTest, FilledSlotsReadBackTheirColumns) {
    COVRecord r;
    r.KeepFieldData(3);
    r.AssignFieldData(0, "x");
    r.AssignFieldData(2, "y");
    const COVFieldFill fills[] = {{2, 0}, {0, 2}, {1, 1}, {4, 3}};
    std::string column[4];
    for (int row = 0; row < 60; ++row) {
        for (int c = 0; c < 4; ++c)
            column[c] = std::string(static_cast<size_t>((row * (c + 3)) % 23), static_cast<char>('a' + (row + c) % 26));
        const std::string_view views[] = {column[0], column[1], column[2], column[3]};
        r.FillFieldData(fills, std::size(fills), views);
        ASSERT_EQ(r.GetNumFieldData(), 5);
        for (const COVFieldFill& fill : fills) {
            const std::string* value = nullptr;
            r.GetFieldData(fill.slot, value);
            ASSERT_NE(value, nullptr) << row;
            EXPECT_EQ(*value, column[fill.column]) << row << " slot " << fill.slot;
            EXPECT_EQ(value->c_str()[value->size()], '\0');
        }
        const std::string* unfilled = nullptr;
        r.GetFieldData(3, unfilled);
        EXPECT_EQ(unfilled, nullptr);
    }
}

// A fill gives a slot that holds a string the value whatever the string held before: shorter,
// as long, longer within the string's room (the string keeps its bytes' buffer) and longer than
// its room; each slot keeps its string object.
TEST(RecordTest, AFillReplacesWhatASlotsStringHeldOfAnyLength) {
    struct Case { size_t held; size_t value; };
    const Case cases[] = {
        {0, 0}, {0, 1}, {1, 0}, {3, 7}, {7, 3}, {8, 8}, {5, 15}, {15, 16}, {16, 15},
        {10, 17}, {17, 10}, {20, 31}, {31, 40}, {40, 1}, {2, 200}, {200, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " -> " + std::to_string(c.value));
        COVRecord r;
        r.KeepFieldData(2);
        const COVFieldFill fills[] = {{1, 0}, {0, 1}};
        const std::string heldText(c.held, 'h');
        const std::string_view before[] = {heldText, "other"};
        r.FillFieldData(fills, std::size(fills), before);
        const std::string* held = nullptr;
        r.GetFieldData(1, held);
        ASSERT_NE(held, nullptr);
        const char* bytes = held->data();
        const size_t room = held->capacity();
        std::string valueText;
        for (size_t i = 0; i < c.value; ++i) valueText += static_cast<char>('a' + i % 26);
        const std::string_view after[] = {valueText, "o"};
        r.FillFieldData(fills, std::size(fills), after);
        const std::string* value = nullptr;
        r.GetFieldData(1, value);
        EXPECT_EQ(value, held);
        EXPECT_EQ(*value, valueText);
        EXPECT_EQ(value->c_str()[value->size()], '\0');
        if (c.value <= room) {
            EXPECT_EQ(value->data(), bytes);
        }
        EXPECT_EQ(Slots(r), "o," + valueText);
    }
}

// A recycled record reads as a new one: no value, no new value, flags, number and language reset;
// the fills that follow reuse the strings it held, slot by slot, and read back their columns.
TEST(RecordTest, ARecycledRecordReadsAsNewAndItsFillsReuseItsStrings) {
    COVRecord r;
    r.KeepFieldData(3);
    const COVFieldFill fills[] = {{0, 0}, {2, 1}};
    const std::string longText(200, 'z');
    const std::string_view first[] = {longText, "b"};
    r.FillFieldData(fills, std::size(fills), first);
    r.InitNewFieldData();
    r.m_bNoRow = 1;
    r.m_nRowNumber = 7;
    r.m_strValueLanguage = "FRA";
    const std::string* before = nullptr;
    r.GetFieldData(0, before);
    r.Recycle();
    EXPECT_EQ(r.GetNumFieldData(), 0);
    EXPECT_EQ(r.GetNumNewFieldData(), 0);
    EXPECT_EQ(r.m_bEditing, 0);
    EXPECT_EQ(r.m_bNoRow, 0);
    EXPECT_EQ(r.m_nRowNumber, -1);
    EXPECT_EQ(r.m_strValueLanguage, "");
    EXPECT_EQ(r.m_pSqlObj, nullptr);
    r.KeepFieldData(3);
    EXPECT_EQ(Slots(r), "-,-,-");
    const std::string_view second[] = {"short now", ""};
    r.FillFieldData(fills, std::size(fills), second);
    EXPECT_EQ(Slots(r), "short now,-,");
    const std::string* after = nullptr;
    r.GetFieldData(0, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->c_str()[after->size()], '\0');
    r.Empty();
    r.AssignFieldData(0, "fresh");
    EXPECT_EQ(Slots(r), "fresh");
}

// A record recycled before every fill, as a walk does: each fill reads back its columns whether
// they are shorter or longer than the strings the slots take back, and a slot keeps its string.
TEST(RecordTest, FillsOfARecycledRecordReadBackColumnsOfEveryLength) {
    COVRecord r;
    const COVFieldFill fills[] = {{1, 0}, {0, 1}, {3, 2}};
    std::string column[3];
    std::vector<const std::string*> strings(4, nullptr);
    for (int row = 0; row < 40; ++row) {
        for (int c = 0; c < 3; ++c)
            column[c] = std::string(static_cast<size_t>((row * (c + 5)) % 37), static_cast<char>('a' + (row + c) % 26));
        const std::string_view views[] = {column[0], column[1], column[2]};
        r.Recycle();
        r.KeepFieldData(4);
        r.FillFieldData(fills, std::size(fills), views);
        EXPECT_EQ(Slots(r), column[1] + "," + column[0] + ",-," + column[2]) << row;
        for (const COVFieldFill& fill : fills) {
            const std::string* value = nullptr;
            r.GetFieldData(fill.slot, value);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->c_str()[value->size()], '\0');
            if (row > 0) {
                EXPECT_EQ(value, strings[static_cast<size_t>(fill.slot)]) << row << " slot " << fill.slot;
            }
            strings[static_cast<size_t>(fill.slot)] = value;
        }
    }
    // A fill that leaves a slot out: its string stays parked through the next recycling and
    // comes back with the next fill that gives the slot a value.
    const COVFieldFill some[] = {{1, 0}};
    const std::string_view one[] = {"only"};
    r.Recycle();
    r.KeepFieldData(4);
    r.FillFieldData(some, std::size(some), one);
    EXPECT_EQ(Slots(r), "-,only,-,-");
    r.Recycle();
    r.KeepFieldData(4);
    const std::string_view views[] = {"a", "b", "c"};
    r.FillFieldData(fills, std::size(fills), views);
    EXPECT_EQ(Slots(r), "b,a,-,c");
    for (const COVFieldFill& fill : fills) {
        const std::string* value = nullptr;
        r.GetFieldData(fill.slot, value);
        EXPECT_EQ(value, strings[static_cast<size_t>(fill.slot)]) << "slot " << fill.slot;
    }
}

// A refill of a recycled record takes back every string it parked at once, as many slots as
// asked: the slots within hold their strings again, those beyond go.
TEST(RecordTest, ARefillTakesTheParkedStringsBackAtOnce) {
    COVRecord r;
    const COVFieldFill fills[] = {{0, 0}, {1, 1}, {3, 2}};
    const std::string_view first[] = {"alpha", "beta", "delta"};
    r.KeepFieldData(4);
    r.FillFieldData(fills, std::size(fills), first);
    std::vector<const std::string*> strings(4, nullptr);
    for (int16_t slot = 0; slot < 4; ++slot) r.GetFieldData(slot, strings[static_cast<size_t>(slot)]);
    r.Recycle();
    r.RefillFieldData(2);
    EXPECT_EQ(r.GetNumFieldData(), 2);
    for (int16_t slot = 0; slot < 2; ++slot) {
        const std::string* value = nullptr;
        r.GetFieldData(slot, value);
        EXPECT_EQ(value, strings[static_cast<size_t>(slot)]) << slot;
    }
    const std::string_view second[] = {"a", "b", "d"};
    r.FillFieldData(fills, std::size(fills), second);
    EXPECT_EQ(Slots(r), "a,b,-,d");
    // A record that holds values keeps them as KeepFieldData does.
    r.RefillFieldData(3);
    EXPECT_EQ(Slots(r), "a,b,-");
}

TEST(RecordTest, ASlotPastTheEndReadsAsNull) {
    COVRecord r;
    const std::string a = "a";
    r.AddFieldData(&a);
    r.InitNewFieldData();
    for (int16_t slot : {int16_t(1), int16_t(40), int16_t(-1), int16_t(32767)}) {
        SCOPED_TRACE(slot);
        const std::string* value = &a;
        r.GetFieldData(slot, value);
        EXPECT_EQ(value, nullptr);
        value = &a;
        r.GetNewFieldData(slot, value);
        EXPECT_EQ(value, nullptr);
    }
}

TEST(RecordTest, CopyTakesEverythingAndMergeOnlyWhatIsThere) {
    const std::string one = "1", two = "2", three = "3", empty;
    COVRecord source;
    source.AddFieldData(&one);
    source.AddFieldData(&empty);  // slot 1 empty
    source.AddFieldData(nullptr);
    source.AddFieldData(&three);
    source.InitNewFieldData();
    source.m_bNoRow = 1;
    source.m_nRowNumber = 7;
    source.m_strValueLanguage = "DEU";

    COVRecord target;
    for (const std::string* v : {&two, &two, &two}) target.AddFieldData(v);
    target.m_strValueLanguage = "ENU";
    target.MergeRecord(source);
    EXPECT_EQ(Slots(target), "1,2,2,3/1,-,-,3");  // slots 1 and 2 of the target kept
    EXPECT_EQ(target.m_bNoRow, 1);
    EXPECT_EQ(target.m_nRowNumber, 7);
    EXPECT_EQ(target.m_bEditing, 1);
    EXPECT_EQ(target.m_strValueLanguage, "ENU");  // merge leaves the language

    COVRecord copy(source);
    EXPECT_EQ(Slots(copy), "1,,-,3/1,,-,3");
    EXPECT_EQ(copy.m_strValueLanguage, "DEU");
    EXPECT_EQ(copy.m_nRowNumber, 7);
    COVRecord fresh;
    EXPECT_EQ(fresh.m_nRowNumber, -1);
    EXPECT_EQ(fresh.m_bNoRow, 0);
}

class SortSpecTest : public StoreTest {};

TEST_F(SortSpecTest, EntriesKeepTheFirstDirectionAndSystemEntriesFollowTheUser) {
    auto def = enginetest::BusComp("Account", "OV_ACCOUNT", {{"Name", "NAME"}, {"City", "CITY"}, {"Zip", "ZIP"}});
    COVSqlFieldDef* stand = def->AddField("Name Key", "NAME_KEY", 1, 0, 0, 0, "T1", "");
    stand->m_parentName = "Zip";
    uint16_t status = 1;
    // An SQL object of the base class needs a connector only for its pure operations, which a
    // sort specification never calls.
    struct Obj : COVSqlObj {
        using COVSqlObj::COVSqlObj;
        uint16_t FinishWriteRecord(int) override { return 0; }
        uint16_t GetSqlStyle() const override { return 1; }
        void CreateSqlCursor(const char*, COVSqlCursor*& c) override { c = nullptr; }
        void GetBindVarString(std::string&, int) override {}
        uint16_t DoWriteRecord(COVSqlStmt&, unsigned long&) override { return 0; }
    };
    Obj obj(def.get(), nullptr, status);
    ASSERT_EQ(status, 0);
    obj.m_bCursorInvalid = 0;

    COVSortSpec& sort = *obj.GetSortSpec();
    EXPECT_EQ(sort.SetSortField("City", 0, 1), 0);   // system entry
    EXPECT_EQ(obj.m_bCursorInvalid, 1);
    EXPECT_EQ(sort.SetSortField("Name", 1, 0), 0);
    EXPECT_EQ(sort.SetSortField("Name", 0, 0), 0);   // again: the first direction stays
    EXPECT_EQ(sort.SetSortField("Name Key", 0, 0), 0);  // stands in for Zip
    EXPECT_EQ(sort.SetSortField("No Such Field", 0, 0), 27366);
    EXPECT_NE(storetest::FirstMessage(sort).find("No Such Field"), std::string::npos);

    struct Want { const char* name; int descending; int system; const char* column; const char* alias; };
    const Want wants[] = {
        {"City", 1, 1, "CITY", "OV_ACCOUNT"},  // takes the following user entry's direction
        {"Name", 1, 0, "NAME", "OV_ACCOUNT"},
        {"Zip", 0, 0, "NAME_KEY", "T1"},        // kept under the field it stands in for
    };
    COVSortField* entry = nullptr;
    size_t i = 0;
    for (int more = sort.EnumSortFields(1, entry); more; more = sort.EnumSortFields(0, entry), ++i) {
        ASSERT_LT(i, std::size(wants));
        SCOPED_TRACE(wants[i].name);
        EXPECT_EQ(entry->m_strFieldName, wants[i].name);
        EXPECT_EQ(entry->m_bDescending, wants[i].descending);
        EXPECT_EQ(entry->m_bSystem, wants[i].system);
        EXPECT_EQ(entry->m_strColumn, wants[i].column);
        EXPECT_EQ(entry->m_strTableAlias, wants[i].alias);
    }
    EXPECT_EQ(i, std::size(wants));
    EXPECT_EQ(entry, nullptr);

    // A system entry with no user entry after it keeps its own direction.
    sort.Empty();
    EXPECT_EQ(sort.GetNumSortFields(), 0);
    ASSERT_EQ(sort.SetSortField("Zip", 1, 1), 0);
    ASSERT_EQ(sort.EnumSortFields(1, entry), 1);
    EXPECT_EQ(entry->m_bDescending, 1);
}

// Entries kept past an Empty or a removal come back with the new value, field, placeholder and
// mark only: nothing of what they held before shows.
TEST(BindVarTest, KeptEntriesTakeOnlyTheNewValues) {
    auto show = [](COVBindVarArray& binds) {
        std::string seen;
        for (int i = 0; i < binds.GetNumBindVars(); ++i) {
            const COVBindVar* var = binds.GetBindVar(i);
            seen += var->m_strPlaceholder + "=" + std::string(var->GetTraceValue()) + (var->m_pField ? "(f) " : " ");
        }
        COVBindVar* var = nullptr;
        int enumerated = 0;
        for (int more = binds.EnumBindVars(1, var); more; more = binds.EnumBindVars(0, var)) ++enumerated;
        EXPECT_EQ(enumerated, binds.GetNumBindVars());
        EXPECT_EQ(binds.GetBindVar(binds.GetNumBindVars()), nullptr);
        return seen;
    };
    COVSqlField* someField = reinterpret_cast<COVSqlField*>(&show);  // only compared, never used
    COVBindVarArray binds;
    binds.AddBindVar(std::string(40, 'a'), someField, ":1", true);
    binds.AddBindVar("b", nullptr, ":2");
    binds.AddBindVar("c", someField, ":3");
    binds.Empty();
    EXPECT_EQ(show(binds), "");
    binds.AddBindVar("x", nullptr, ":7");
    EXPECT_EQ(show(binds), ":7=x ");
    binds.AddBindVar("y", nullptr, ":8");
    binds.AddBindVar("z", someField, ":9", true);
    binds.AddBindVar("w", nullptr, ":10");  // one more than was ever kept
    EXPECT_EQ(show(binds), ":7=x :8=y :9=********(f) :10=w ");

    // A removal in the middle keeps the order of the rest; the entry removed is reused last.
    binds.RemoveBindVar(1);
    EXPECT_EQ(show(binds), ":7=x :9=********(f) :10=w ");
    binds.AddBindVar("v", nullptr, ":11");
    EXPECT_EQ(show(binds), ":7=x :9=********(f) :10=w :11=v ");

    // A copy from a shorter array leaves none of the longer one behind.
    COVBindVarArray shorter;
    shorter.AddBindVar("s", nullptr, ":1");
    binds.Copy(&shorter);
    EXPECT_EQ(show(binds), ":1=s ");
    binds.Copy(nullptr);
    EXPECT_EQ(show(binds), "");
}

TEST(BindVarTest, ArraysAndBatchesKeepTheirOrder) {
    COVBindVarArray binds;
    binds.AddBindVar("one", nullptr, ":1");
    binds.AddBindVar("two", nullptr, ":2");
    binds.AddBindVar("three", nullptr, ":3", true);  // secret: the copy keeps the mark
    binds.RemoveBindVar(1);
    binds.RemoveBindVar(9);  // beyond the end: nothing
    COVBindVarArray copy;
    copy.AddBindVar("old", nullptr, ":9");
    copy.Copy(&binds);
    std::string seen;
    COVBindVar* var = nullptr;
    for (int more = copy.EnumBindVars(1, var); more; more = copy.EnumBindVars(0, var))
        seen += var->m_strPlaceholder + "=" + var->m_strValue + (var->m_bSecret ? "(secret) " : " ");
    EXPECT_EQ(seen, ":1=one :3=three(secret) ");

    COVSqlStmtArray batch;
    batch.RemoveSqlStmt();  // empty: nothing
    batch.AddSqlStmt("UPDATE A", nullptr, "OV_A", 1);
    auto stmtBinds = std::make_unique<COVBindVarArray>();
    stmtBinds->AddBindVar("x", nullptr, ":1");
    batch.AddSqlStmt("INSERT B", std::move(stmtBinds), "OV_B", 0);
    batch.AddSqlStmt("DELETE C", nullptr, "", 0);
    batch.RemoveSqlStmt();
    ASSERT_EQ(batch.GetNumSqlStmts(), 2);
    EXPECT_EQ(batch.GetStmtText(1), "INSERT B");
    EXPECT_EQ(batch.GetStmtText(2), "");
    EXPECT_EQ(batch.GetStmtBindVarArray(0), nullptr);
    ASSERT_NE(batch.GetStmtBindVarArray(1), nullptr);
    EXPECT_EQ(batch.GetStmtBindVarArray(1)->GetNumBindVars(), 1);
    EXPECT_EQ(batch.GetSqlStmt(0)->m_bMustAffectRow, 1);
}

}  // namespace
