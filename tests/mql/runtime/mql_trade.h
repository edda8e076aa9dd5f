#pragma once
// The trade built-ins of the MQL runtime and the account that answers them:
// in MQL5 deals with their history selection and positions, in MQL4 orders
// with their trading and history pools; both with symbol properties, the
// server time, the timer and the tick count. A test scripts the account
// (Execute, Open, Close), hands the program the trade events in the order
// the terminal sends them, and runs its timer on the account's clock.

#include "mql_runtime.h"

#include <map>
#include <string>
#include <vector>

namespace mql {

// https://www.mql5.com/en/docs/constants/environment_state/marketinfoconstants
// (MQL4: https://docs.mql4.com/constants/environment_state/marketinfoconstants).
enum ENUM_SYMBOL_INFO_INTEGER { SYMBOL_DIGITS };
enum ENUM_SYMBOL_INFO_DOUBLE { SYMBOL_POINT };
// 0 for a symbol the terminal does not know (https://www.mql5.com/en/docs/marketinformation/symbolinfointeger).
mql_long SymbolInfoInteger(const string& symbol, ENUM_SYMBOL_INFO_INTEGER property);
double SymbolInfoDouble(const string& symbol, ENUM_SYMBOL_INFO_DOUBLE property);
// The last known server time (https://docs.mql4.com/dateandtime/timecurrent).
datetime TimeCurrent();

// https://docs.mql4.com/eventfunctions/eventsettimer, /eventsetmillisecondtimer,
// /eventkilltimer: one timer per program; OnTimer runs at its period.
bool EventSetTimer(int seconds);
bool EventSetMillisecondTimer(int milliseconds);
void EventKillTimer();
// Why OnDeinit runs (https://docs.mql4.com/constants/namedconstants/uninit).
// An Expert Advisor stays loaded through a change of symbol, timeframe or
// settings, its global variables as they were
// (https://docs.mql4.com/runtime/running).
constexpr int REASON_PROGRAM = 0;
constexpr int REASON_REMOVE = 1;
constexpr int REASON_RECOMPILE = 2;
constexpr int REASON_CHARTCHANGE = 3;
constexpr int REASON_CHARTCLOSE = 4;
constexpr int REASON_PARAMETERS = 5;

// Milliseconds since the system started, wrapping at 2^32
// (https://docs.mql4.com/common/gettickcount).
uint GetTickCount();

#ifdef __MQL5__
// https://www.mql5.com/en/docs/constants/tradingconstants/enum_trade_transaction_type
enum ENUM_TRADE_TRANSACTION_TYPE {
    TRADE_TRANSACTION_ORDER_ADD,
    TRADE_TRANSACTION_ORDER_UPDATE,
    TRADE_TRANSACTION_ORDER_DELETE,
    TRADE_TRANSACTION_HISTORY_ADD,
    TRADE_TRANSACTION_HISTORY_UPDATE,
    TRADE_TRANSACTION_HISTORY_DELETE,
    TRADE_TRANSACTION_DEAL_ADD,
    TRADE_TRANSACTION_DEAL_UPDATE,
    TRADE_TRANSACTION_DEAL_DELETE,
    TRADE_TRANSACTION_POSITION,
    TRADE_TRANSACTION_REQUEST
};
// https://www.mql5.com/en/docs/constants/tradingconstants/dealproperties
enum ENUM_DEAL_TYPE { DEAL_TYPE_BUY, DEAL_TYPE_SELL, DEAL_TYPE_BALANCE };
enum ENUM_DEAL_ENTRY { DEAL_ENTRY_IN, DEAL_ENTRY_OUT, DEAL_ENTRY_INOUT, DEAL_ENTRY_OUT_BY };
enum ENUM_DEAL_PROPERTY_INTEGER {
    DEAL_TICKET,
    DEAL_ORDER,
    DEAL_TIME,
    DEAL_TYPE,
    DEAL_ENTRY,
    DEAL_MAGIC,
    DEAL_POSITION_ID
};
enum ENUM_DEAL_PROPERTY_DOUBLE { DEAL_VOLUME, DEAL_PRICE };
enum ENUM_DEAL_PROPERTY_STRING { DEAL_SYMBOL, DEAL_COMMENT };
// https://www.mql5.com/en/docs/constants/tradingconstants/positionproperties
enum ENUM_POSITION_TYPE { POSITION_TYPE_BUY, POSITION_TYPE_SELL };
enum ENUM_POSITION_PROPERTY_INTEGER {
    POSITION_TICKET,
    POSITION_TIME,
    POSITION_TYPE,
    POSITION_MAGIC,
    POSITION_IDENTIFIER
};
enum ENUM_POSITION_PROPERTY_DOUBLE { POSITION_VOLUME, POSITION_PRICE_OPEN };
enum ENUM_POSITION_PROPERTY_STRING { POSITION_SYMBOL };

// https://www.mql5.com/en/docs/constants/structures/mqltradetransaction
struct MqlTradeTransaction {
    mql_ulong deal = 0;
    mql_ulong order = 0;
    string symbol;
    ENUM_TRADE_TRANSACTION_TYPE type = TRADE_TRANSACTION_ORDER_ADD;
    ENUM_DEAL_TYPE deal_type = DEAL_TYPE_BUY;
    double price = 0;
    double volume = 0;
    mql_ulong position = 0;
    mql_ulong position_by = 0;
};
// Only TRADE_TRANSACTION_REQUEST fills these
// (https://www.mql5.com/en/docs/event_handlers/ontradetransaction).
struct MqlTradeRequest {
    mql_ulong magic = 0;
    mql_ulong order = 0;
    string symbol;
    double volume = 0;
    double price = 0;
};
struct MqlTradeResult {
    uint retcode = 0;
    mql_ulong deal = 0;
    mql_ulong order = 0;
};

// https://www.mql5.com/en/docs/trading/historydealselect: selects one deal,
// and the program's list of deals then holds that deal alone.
bool HistoryDealSelect(mql_ulong ticket);
// https://www.mql5.com/en/docs/trading/historyselectbyposition: the list holds
// the position's deals, in time order.
bool HistorySelectByPosition(mql_long positionId);
// https://www.mql5.com/en/docs/trading/historyselect: the deals from `from`
// to `to`, both included.
bool HistorySelect(datetime from, datetime to);
int HistoryDealsTotal();
// 0 outside the list (https://www.mql5.com/en/docs/trading/historydealgetticket).
mql_ulong HistoryDealGetTicket(int index);
// A deal's properties, 0 or "" for a deal not in the program's list
// (https://www.mql5.com/en/docs/trading/historydealgetinteger, /historydealgetdouble,
// /historydealgetstring).
mql_long HistoryDealGetInteger(mql_ulong ticket, ENUM_DEAL_PROPERTY_INTEGER property);
double HistoryDealGetDouble(mql_ulong ticket, ENUM_DEAL_PROPERTY_DOUBLE property);
string HistoryDealGetString(mql_ulong ticket, ENUM_DEAL_PROPERTY_STRING property);

// https://www.mql5.com/en/docs/trading/positionstotal, /positiongetticket
// (selects the position too), /positionselectbyticket, /positiongetinteger:
// the properties are those of the selected position, 0 or "" without one.
int PositionsTotal();
mql_ulong PositionGetTicket(int index);
bool PositionSelectByTicket(mql_ulong ticket);
mql_long PositionGetInteger(ENUM_POSITION_PROPERTY_INTEGER property);
double PositionGetDouble(ENUM_POSITION_PROPERTY_DOUBLE property);
string PositionGetString(ENUM_POSITION_PROPERTY_STRING property);
#else
// https://docs.mql4.com/constants/tradingconstants/orderproperties
constexpr int OP_BUY = 0;
constexpr int OP_SELL = 1;
constexpr int OP_BUYLIMIT = 2;
constexpr int OP_SELLLIMIT = 3;
constexpr int OP_BUYSTOP = 4;
constexpr int OP_SELLSTOP = 5;
// https://docs.mql4.com/trading/orderselect
constexpr int SELECT_BY_POS = 0;
constexpr int SELECT_BY_TICKET = 1;
constexpr int MODE_TRADES = 0;
constexpr int MODE_HISTORY = 1;

// Open and pending orders (https://docs.mql4.com/trading/orderstotal); closed
// and deleted ones in the history the terminal loaded
// (https://docs.mql4.com/trading/ordershistorytotal).
int OrdersTotal();
int OrdersHistoryTotal();
// https://docs.mql4.com/trading/orderselect: copies the order into the
// program's environment; the pool is ignored when selecting by ticket. The
// Order* functions read that copy, 0 or "" when nothing is selected.
bool OrderSelect(int index, int select, int pool = MODE_TRADES);
int OrderTicket();
int OrderType();
string OrderSymbol();
int OrderMagicNumber();
datetime OrderOpenTime();
datetime OrderCloseTime();
double OrderOpenPrice();
double OrderClosePrice();
double OrderLots();
string OrderComment();
#endif

//--- The scripted account.

struct SymbolSpec {
    double point = 0.00001;
    int digits = 5;
};

#ifdef __MQL5__
struct AccountDeal {
    mql_ulong ticket = 0;
    mql_ulong order = 0;
    datetime time = 0;
    ENUM_DEAL_TYPE type = DEAL_TYPE_BUY;
    ENUM_DEAL_ENTRY entry = DEAL_ENTRY_IN;
    mql_long magic = 0;
    mql_long positionId = 0;
    double volume = 0;
    double price = 0;
    std::wstring symbol;
};

struct AccountPosition {
    mql_ulong ticket = 0;  // also its identifier
    std::wstring symbol;
    ENUM_POSITION_TYPE type = POSITION_TYPE_BUY;
    double volume = 0;
    double priceOpen = 0;
    datetime time = 0;
    mql_long magic = 0;
};
#else
struct AccountOrder {
    int ticket = 0;
    int type = OP_BUY;
    std::wstring symbol;
    double lots = 0;
    double openPrice = 0;
    double closePrice = 0;
    datetime openTime = 0;
    datetime closeTime = 0;
    int magic = 0;
    std::wstring comment;
};
#endif

// A market trade as a test asks for it.
struct TradeSpec {
    std::wstring symbol = L"EURUSD";
    bool buy = true;
    double volume = 1;
    double price = 0;
    datetime time = 0;
    mql_long magic = 0;
};

struct Account {
    std::map<std::wstring, SymbolSpec> symbols{{L"EURUSD", {}}, {L"USDJPY", {0.001, 3}}, {L"GBPUSD", {}}};
    datetime serverTime = 1709629200;  // 2024.03.05 09:00
    uint tickCount = 5000;
    int timerPeriodMs = 0;  // 0: no timer

#ifdef __MQL5__
    std::vector<AccountDeal> deals;  // the history, in time order
    std::vector<AccountPosition> positions;
    // Where the reference leaves it open: whether a deal can be selected in
    // the history already when its DEAL_ADD arrives, or only afterwards.
    bool dealInHistoryAtItsEvent = true;
    std::vector<AccountDeal> arriving;  // deals whose events are under way
    std::vector<mql_ulong> selectedDeals;
    mql_ulong selectedPosition = 0;

    // A hedging account keeps a position per entry, a netting one a
    // position per symbol.
    bool hedging = false;

    // A market deal. Netting: it opens, adds to, reduces, closes or reverses
    // the symbol's position. Hedging: it opens a position, or closes (part
    // of) the one `closing` names. Gives the transactions the terminal sends
    // for it, in the order it sends them.
    std::vector<MqlTradeTransaction> Execute(const TradeSpec& trade, mql_ulong closing = 0);
    // Hedging: closes a position by an opposite one, as far as their volumes
    // meet, with a DEAL_ENTRY_OUT_BY deal for each at `price`.
    std::vector<MqlTradeTransaction> CloseBy(mql_ulong position, mql_ulong opposite, double price, datetime time);
    // The deals of finished events enter the history.
    void Settle();
#else
    std::vector<AccountOrder> orders;   // the trading pool
    std::vector<AccountOrder> history;  // closed orders, in closing order
    // The order of the history pool is not given by the reference: oldest
    // first, or newest first.
    bool historyNewestFirst = false;
    bool selected = false;
    AccountOrder selection;

    // A market order; gives its ticket.
    int Open(const TradeSpec& trade);
    // Closes `lots` of the order at the trade's price and time; a part
    // closed leaves the rest open under a new ticket, as the terminal does.
    void Close(int ticket, double lots, double price, datetime time);
#endif

    mql_long nextTicket = 1000;
};

Account& TheAccount();

}  // namespace mql
