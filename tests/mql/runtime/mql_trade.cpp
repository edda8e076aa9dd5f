// The trade, timer and symbol built-ins of the MQL runtime, answered by the
// scripted account.

#include "mql_trade.h"

#include <algorithm>
#include <cmath>

namespace mql {

// Plays the broker for an MQL program: one Account, shared by all calls, holds the symbols, clock,
// timer and trades. The test acts through Account's own methods, which change positions, deals or
// orders and move the server time forward, while the program reads the outcome through the
// built-ins. Reading takes two steps in both dialects: a select call stores a selection in the
// account, and the getters answer from it, with 0 or an empty string when nothing is selected. The
// MQL5 half keeps positions and deals and returns the transactions a trade causes; the other half
// keeps open and closed orders.
Account& TheAccount() {
    static Account account;
    return account;
}

// The property is not looked at: whichever one is asked for, the answer is the symbol's digits, or
// 0 for an unknown symbol.
mql_long SymbolInfoInteger(const string& symbol, ENUM_SYMBOL_INFO_INTEGER) {
    const auto& symbols = TheAccount().symbols;
    const auto found = symbols.find(symbol.Text());
    return found == symbols.end() ? 0 : found->second.digits;
}

double SymbolInfoDouble(const string& symbol, ENUM_SYMBOL_INFO_DOUBLE) {
    const auto& symbols = TheAccount().symbols;
    const auto found = symbols.find(symbol.Text());
    return found == symbols.end() ? 0 : found->second.point;
}

datetime TimeCurrent() { return TheAccount().serverTime; }

bool EventSetTimer(int seconds) { return EventSetMillisecondTimer(seconds * 1000); }

bool EventSetMillisecondTimer(int milliseconds) {
    // A refused period leaves a timer that was set earlier running at its old period.
    if (milliseconds <= 0) return false;
    TheAccount().timerPeriodMs = milliseconds;
    return true;
}

// Zero is a period EventSetMillisecondTimer refuses, so it can stand for no timer.
void EventKillTimer() { TheAccount().timerPeriodMs = 0; }

uint GetTickCount() { return TheAccount().tickCount; }

#ifdef __MQL5__

namespace {

// Searches only deals that have reached the history; one still in arriving is not found until
// Settle moves it.
const AccountDeal* DealInHistory(mql_ulong ticket) {
    for (const AccountDeal& deal : TheAccount().deals) {
        if (deal.ticket == ticket) return &deal;
    }
    return nullptr;
}

// A deal the program may read: one in its selected list.
const AccountDeal* SelectedDeal(mql_ulong ticket) {
    const std::vector<mql_ulong>& selected = TheAccount().selectedDeals;
    // A deal that is in the history but not selected counts as missing, so a program that forgets
    // its select call reads zeros here.
    if (std::find(selected.begin(), selected.end(), ticket) == selected.end()) return nullptr;
    return DealInHistory(ticket);
}

const AccountPosition* SelectedPosition() {
    const Account& account = TheAccount();
    for (const AccountPosition& position : account.positions) {
        // The position is looked up by ticket on each call, not kept as a pointer, so a selected
        // position that has since been closed is simply not found. Ticket 0 means no selection.
        if (account.selectedPosition != 0 && position.ticket == account.selectedPosition) return &position;
    }
    return nullptr;
}

MqlTradeTransaction Transaction(ENUM_TRADE_TRANSACTION_TYPE type, const AccountDeal& deal) {
    MqlTradeTransaction transaction;
    transaction.type = type;
    transaction.order = deal.order;
    transaction.symbol = string(deal.symbol);
    transaction.deal_type = deal.type;
    transaction.price = deal.price;
    transaction.volume = deal.volume;
    transaction.position = static_cast<mql_ulong>(deal.positionId);
    // Only the event that adds the deal names its ticket; the others carry the order and position,
    // so a handler can't take a deal ticket from them.
    if (type == TRADE_TRANSACTION_DEAL_ADD) transaction.deal = deal.ticket;
    return transaction;
}

}  // namespace

bool HistoryDealSelect(mql_ulong ticket) {
    Account& account = TheAccount();
    // The old selection goes first, so after a failed call the list is empty rather than left over
    // from an earlier one.
    account.selectedDeals.clear();
    if (!DealInHistory(ticket)) return false;
    account.selectedDeals.push_back(ticket);
    return true;
}

bool HistorySelectByPosition(mql_long positionId) {
    Account& account = TheAccount();
    account.selectedDeals.clear();
    for (const AccountDeal& deal : account.deals) {
        if (deal.positionId == positionId) account.selectedDeals.push_back(deal.ticket);
    }
    // Success even when no deal matched; the program has to look at HistoryDealsTotal to know.
    return true;
}

bool HistorySelect(datetime from, datetime to) {
    Account& account = TheAccount();
    account.selectedDeals.clear();
    if (to < from) return false;
    for (const AccountDeal& deal : account.deals) {
        // Both ends of the range are included, so from == to still finds deals of that second.
        if (deal.time >= from && deal.time <= to) account.selectedDeals.push_back(deal.ticket);
    }
    return true;
}

int HistoryDealsTotal() { return static_cast<int>(TheAccount().selectedDeals.size()); }

mql_ulong HistoryDealGetTicket(int index) {
    const std::vector<mql_ulong>& selected = TheAccount().selectedDeals;
    if (index < 0 || static_cast<size_t>(index) >= selected.size()) return 0;
    return selected[static_cast<size_t>(index)];
}

mql_long HistoryDealGetInteger(mql_ulong ticket, ENUM_DEAL_PROPERTY_INTEGER property) {
    const AccountDeal* deal = SelectedDeal(ticket);
    if (!deal) return 0;
    switch (property) {
        case DEAL_TICKET: return static_cast<mql_long>(deal->ticket);
        case DEAL_ORDER: return static_cast<mql_long>(deal->order);
        case DEAL_TIME: return deal->time;
        case DEAL_TYPE: return deal->type;
        case DEAL_ENTRY: return deal->entry;
        case DEAL_MAGIC: return deal->magic;
        case DEAL_POSITION_ID: return deal->positionId;
    }
    return 0;
}

double HistoryDealGetDouble(mql_ulong ticket, ENUM_DEAL_PROPERTY_DOUBLE property) {
    const AccountDeal* deal = SelectedDeal(ticket);
    if (!deal) return 0;
    // Any property other than the volume is answered with the price.
    return property == DEAL_VOLUME ? deal->volume : deal->price;
}

string HistoryDealGetString(mql_ulong ticket, ENUM_DEAL_PROPERTY_STRING property) {
    const AccountDeal* deal = SelectedDeal(ticket);
    if (!deal || property != DEAL_SYMBOL) return string();
    return string(deal->symbol);
}

int PositionsTotal() { return static_cast<int>(TheAccount().positions.size()); }

mql_ulong PositionGetTicket(int index) {
    Account& account = TheAccount();
    if (index < 0 || static_cast<size_t>(index) >= account.positions.size()) return 0;
    // Reading a ticket also selects that position for the PositionGet calls. An index out of range
    // returns earlier and keeps the former selection.
    account.selectedPosition = account.positions[static_cast<size_t>(index)].ticket;
    return account.selectedPosition;
}

bool PositionSelectByTicket(mql_ulong ticket) {
    Account& account = TheAccount();
    // Stored before it is checked: an unknown ticket replaces the earlier selection, and the
    // getters then give zeros.
    account.selectedPosition = ticket;
    return SelectedPosition() != nullptr;
}

mql_long PositionGetInteger(ENUM_POSITION_PROPERTY_INTEGER property) {
    const AccountPosition* position = SelectedPosition();
    if (!position) return 0;
    switch (property) {
        case POSITION_TICKET:
        // Ticket and identifier are the same number here, and Execute puts it in each deal's
        // positionId, so it can be passed to HistorySelectByPosition.
        case POSITION_IDENTIFIER: return static_cast<mql_long>(position->ticket);
        case POSITION_TIME: return position->time;
        case POSITION_TYPE: return position->type;
        case POSITION_MAGIC: return position->magic;
    }
    return 0;
}

double PositionGetDouble(ENUM_POSITION_PROPERTY_DOUBLE property) {
    const AccountPosition* position = SelectedPosition();
    if (!position) return 0;
    return property == POSITION_VOLUME ? position->volume : position->priceOpen;
}

string PositionGetString(ENUM_POSITION_PROPERTY_STRING) {
    const AccountPosition* position = SelectedPosition();
    return position ? string(position->symbol) : string();
}

// Fills one trade, updates the position it meets and returns the events in the order the program
// is to receive them. The caller has to deliver them; nothing here runs a handler.
std::vector<MqlTradeTransaction> Account::Execute(const TradeSpec& trade, mql_ulong closing) {
    // The clock never runs backwards: a trade dated before the server time keeps its own time in
    // the deal but leaves the clock alone.
    serverTime = std::max(serverTime, trade.time);
    AccountDeal deal;
    // Deal and order draw from one counter, so their tickets differ: after 100 the deal is 101 and
    // the order 102.
    deal.ticket = static_cast<mql_ulong>(++nextTicket);
    deal.order = static_cast<mql_ulong>(++nextTicket);
    deal.time = trade.time;
    deal.type = trade.buy ? DEAL_TYPE_BUY : DEAL_TYPE_SELL;
    deal.magic = trade.magic;
    deal.volume = trade.volume;
    deal.price = trade.price;
    deal.symbol = trade.symbol;
    const ENUM_POSITION_TYPE side = trade.buy ? POSITION_TYPE_BUY : POSITION_TYPE_SELL;
    auto position = std::find_if(positions.begin(), positions.end(), [&](const AccountPosition& open) {
        // A hedging account touches only the position named by closing, and opens a new one if
        // there is none. A netting account has one position per symbol, and each trade in that
        // symbol goes into it.
        return hedging ? open.ticket == closing : open.symbol == trade.symbol;
    });
    if (position == positions.end()) {
        AccountPosition opened;
        // A position takes the ticket of the order that opened it, and keeps it through later
        // additions and reversals.
        opened.ticket = deal.order;
        opened.symbol = trade.symbol;
        opened.type = side;
        opened.volume = trade.volume;
        opened.priceOpen = trade.price;
        opened.time = trade.time;
        opened.magic = trade.magic;
        positions.push_back(opened);
        deal.entry = DEAL_ENTRY_IN;
        deal.positionId = static_cast<mql_long>(opened.ticket);
    } else {
        deal.positionId = static_cast<mql_long>(position->ticket);
        const double rest = position->volume - trade.volume;
        if (position->type == side) {
            deal.entry = DEAL_ENTRY_IN;
            // The average weighted by volume, which needs the old volume and so must come before
            // the addition below. 1 lot at 1.10 and 3 lots at 1.20 give 4.7 / 4 = 1.175.
            position->priceOpen = (position->priceOpen * position->volume + trade.price * trade.volume) /
                                  (position->volume + trade.volume);
            position->volume += trade.volume;
        } else if (rest > 1e-9) {
            deal.entry = DEAL_ENTRY_OUT;
            // The open price stays as it was, since a partial close doesn't change what the
            // remaining volume cost.
            position->volume = rest;
        } else if (rest > -1e-9) {
            deal.entry = DEAL_ENTRY_OUT;
            positions.erase(position);
        } else {
            // The trade is larger than the position and turns it round: selling 1.5 against a buy
            // of 1.0 gives a rest of -0.5, so a sell of 0.5 remains at the new price and time.
            deal.entry = DEAL_ENTRY_INOUT;
            position->type = side;
            position->volume = -rest;
            position->priceOpen = trade.price;
            position->time = trade.time;
        }
    }
    // When the flag is off the deal waits in arriving, so a handler that looks it up during its
    // event finds nothing until Settle is called.
    if (dealInHistoryAtItsEvent) {
        deals.push_back(deal);
    } else {
        arriving.push_back(deal);
    }
    // The market order is added, filled and moved to the history; its deal
    // changes the position. The reference does not promise this order
    // (https://www.mql5.com/en/docs/event_handlers/ontradetransaction).
    return {Transaction(TRADE_TRANSACTION_ORDER_ADD, deal), Transaction(TRADE_TRANSACTION_DEAL_ADD, deal),
            Transaction(TRADE_TRANSACTION_ORDER_DELETE, deal), Transaction(TRADE_TRANSACTION_HISTORY_ADD, deal),
            Transaction(TRADE_TRANSACTION_POSITION, deal)};
}

std::vector<MqlTradeTransaction> Account::CloseBy(mql_ulong position, mql_ulong opposite, double price, datetime time) {
    serverTime = std::max(serverTime, time);
    const auto find = [&](mql_ulong ticket) {
        return std::find_if(positions.begin(), positions.end(),
                            [&](const AccountPosition& open) { return open.ticket == ticket; });
    };
    // Both positions must be open; otherwise there are no events and nothing but the clock
    // changes.
    if (find(position) == positions.end() || find(opposite) == positions.end()) return {};
    // Fixed before the loop, because the first pass already shrinks or removes one of the two.
    // With 0.5 against 0.3, 0.3 is closed on each side and 0.2 remains of the larger.
    const double volume = std::min(find(position)->volume, find(opposite)->volume);
    const mql_ulong order = static_cast<mql_ulong>(++nextTicket);
    std::vector<MqlTradeTransaction> events;
    std::vector<MqlTradeTransaction> positionEvents;
    AccountDeal deal;
    for (const mql_ulong ticket : {position, opposite}) {
        // Searched anew on each pass, since erasing from the vector invalidates iterators found
        // before.
        auto closed = find(ticket);
        deal.ticket = static_cast<mql_ulong>(++nextTicket);
        deal.order = order;
        deal.time = time;
        // A position is closed by a deal of the opposite direction. This and the fields below are
        // read before the erase, after which closed may no longer be used.
        deal.type = closed->type == POSITION_TYPE_BUY ? DEAL_TYPE_SELL : DEAL_TYPE_BUY;
        deal.entry = DEAL_ENTRY_OUT_BY;
        deal.magic = closed->magic;
        deal.positionId = static_cast<mql_long>(ticket);
        deal.volume = volume;
        deal.price = price;
        deal.symbol = closed->symbol;
        if (closed->volume - volume > 1e-9) {
            closed->volume -= volume;
        } else {
            positions.erase(closed);
        }
        (dealInHistoryAtItsEvent ? deals : arriving).push_back(deal);
        if (events.empty()) events.push_back(Transaction(TRADE_TRANSACTION_ORDER_ADD, deal));
        events.push_back(Transaction(TRADE_TRANSACTION_DEAL_ADD, deal));
        // Held back so that the position changes follow the order's events: order added, two
        // deals, order deleted, added to history, then two positions.
        positionEvents.push_back(Transaction(TRADE_TRANSACTION_POSITION, deal));
    }
    events.push_back(Transaction(TRADE_TRANSACTION_ORDER_DELETE, deal));
    events.push_back(Transaction(TRADE_TRANSACTION_HISTORY_ADD, deal));
    events.insert(events.end(), positionEvents.begin(), positionEvents.end());
    return events;
}

void Account::Settle() {
    deals.insert(deals.end(), arriving.begin(), arriving.end());
    arriving.clear();
}

#else

namespace {

// Anything but MODE_HISTORY gives the open orders, so OrderSelect checks the pool before it asks
// by position.
std::vector<AccountOrder>& Pool(int pool) {
    Account& account = TheAccount();
    return pool == MODE_HISTORY ? account.history : account.orders;
}

const AccountOrder* Selected() {
    const Account& account = TheAccount();
    return account.selected ? &account.selection : nullptr;
}

}  // namespace

int OrdersTotal() { return static_cast<int>(TheAccount().orders.size()); }

int OrdersHistoryTotal() { return static_cast<int>(TheAccount().history.size()); }

bool OrderSelect(int index, int select, int pool) {
    Account& account = TheAccount();
    // Cleared first, so that a failed call leaves no order selected and the getters give zeros,
    // not the previous order's values.
    account.selected = false;
    if (select == SELECT_BY_TICKET) {
        // The pool argument plays no part when selecting by ticket; open orders are searched
        // before closed ones.
        for (int each : {MODE_TRADES, MODE_HISTORY}) {
            for (const AccountOrder& order : Pool(each)) {
                if (order.ticket != index) continue;
                // The selection is a copy: the getters keep giving the order as it was when
                // selected, even if it is closed or the vector moves afterwards.
                account.selection = order;
                account.selected = true;
                return true;
            }
        }
        return false;
    }
    if (select != SELECT_BY_POS || (pool != MODE_TRADES && pool != MODE_HISTORY)) return false;
    const std::vector<AccountOrder>& orders = Pool(pool);
    if (index < 0 || static_cast<size_t>(index) >= orders.size()) return false;
    // Close appends to the history, so the newest order is last. With three orders and newest
    // first, index 0 reads entry 2.
    const size_t position = pool == MODE_HISTORY && account.historyNewestFirst ? orders.size() - 1 - index : index;
    account.selection = orders[position];
    account.selected = true;
    return true;
}

int OrderTicket() { return Selected() ? Selected()->ticket : 0; }
// Without a selection this gives 0, which is also OP_BUY; only the result of OrderSelect tells the
// two apart.
int OrderType() { return Selected() ? Selected()->type : 0; }
string OrderSymbol() { return Selected() ? string(Selected()->symbol) : string(); }
int OrderMagicNumber() { return Selected() ? Selected()->magic : 0; }
datetime OrderOpenTime() { return Selected() ? Selected()->openTime : 0; }
datetime OrderCloseTime() { return Selected() ? Selected()->closeTime : 0; }
double OrderOpenPrice() { return Selected() ? Selected()->openPrice : 0; }
double OrderClosePrice() { return Selected() ? Selected()->closePrice : 0; }
double OrderLots() { return Selected() ? Selected()->lots : 0; }
string OrderComment() { return Selected() ? string(Selected()->comment) : string(); }

int Account::Open(const TradeSpec& trade) {
    serverTime = std::max(serverTime, trade.time);
    AccountOrder order;
    order.ticket = static_cast<int>(++nextTicket);
    order.type = trade.buy ? OP_BUY : OP_SELL;
    order.symbol = trade.symbol;
    order.lots = trade.volume;
    order.openPrice = trade.price;
    // An open order starts with its own open price as close price, and nothing here moves it until
    // Close.
    order.closePrice = trade.price;
    order.openTime = trade.time;
    order.magic = static_cast<int>(trade.magic);
    orders.push_back(order);
    return order.ticket;
}

void Account::Close(int ticket, double lots, double price, datetime time) {
    serverTime = std::max(serverTime, time);
    auto open =
        std::find_if(orders.begin(), orders.end(), [&](const AccountOrder& order) { return order.ticket == ticket; });
    if (open == orders.end()) return;
    // Copied before the original is overwritten or erased below; this copy is what goes into the
    // history.
    AccountOrder closed = *open;
    closed.closePrice = price;
    closed.closeTime = time;
    // Anything within the tolerance of the full size, or above it, closes the whole order with the
    // lots it had.
    if (lots < open->lots - 1e-9) {
        AccountOrder rest = *open;
        // On a partial close the old ticket goes to the history and the rest stays open under a
        // new one. Closing 0.3 of a 1.0 lot order #5 files #5 with 0.3 and leaves 0.7 under the
        // next ticket, each naming the other in its comment. A program that follows an order by
        // ticket must follow that link.
        rest.ticket = static_cast<int>(++nextTicket);
        rest.lots = open->lots - lots;
        rest.comment = L"from #" + std::to_wstring(ticket);
        closed.lots = lots;
        closed.comment = L"to #" + std::to_wstring(rest.ticket);
        *open = rest;
    } else {
        orders.erase(open);
    }
    history.push_back(closed);
}

#endif

}  // namespace mql
