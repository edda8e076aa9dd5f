//+------------------------------------------------------------------+
//| ZerkaTradeJournal                                                |
//| Keeps a journal of your trades by itself: at each entry and each |
//| exit it captures the charts with the trade in the report (entry, |
//| exit and the result in pips), the deal's date and the timeframe  |
//| on each picture, and the charts' text objects. By default into   |
//| {Desktop}\Journal\{Symbol}, one picture per chart, the date and  |
//| time in each file name.                                          |
//| Settings that matter: Charts (this chart, every chart of the     |
//| trade's symbol, or every chart), Trades (this symbol's, all, or  |
//| one magic number's), Folder, FileNameBase and SaveMode.          |
//| It never captures inside a trade event: deals are noted there    |
//| and captured from the timer, the deals of one second together.   |
//| A capture that fails is printed and tried once more.             |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
#endif

#include <ZerkaExtension.mqh>

enum ZerkaJournalCharts
  {
   JOURNAL_THIS_CHART = 0,       // The chart it runs on
   JOURNAL_SYMBOL_CHARTS = 1,    // Every chart of the trade's symbol
   JOURNAL_ALL_CHARTS = 2        // Every chart
  };

enum ZerkaJournalTrades
  {
   JOURNAL_SYMBOL_TRADES = 0,    // Trades of this chart's symbol
   JOURNAL_ALL_TRADES = 1,       // Every trade of the account
   JOURNAL_MAGIC_TRADES = 2      // Trades of one magic number
  };

input ZerkaJournalCharts Charts = JOURNAL_SYMBOL_CHARTS;          // Charts captured
input ZerkaJournalTrades Trades = JOURNAL_SYMBOL_TRADES;          // Trades journaled
input long               MagicNumber = 0;                         // Magic number, for "one magic number"
input string             Folder = "{Desktop}\\Journal\\{Symbol}"; // Folder ({Symbol} is the trade's symbol)
input string             FileNameBase = "{Symbol}-";              // Start of the file names; the date and time follow
input ZerkaSaveMode      SaveMode = ZERKA_ONE_FILE_PER_CHART;     // One file per chart, stacked, or a grid
input ZerkaDateFormat    DateFormat = ZERKA_DATE_YMD_DOTS;        // Date format of the report and description
input ZerkaTradeFormat   TradeFormat = ZERKA_TRADE_SYMBOL_FULL;   // Columns of a trade line
input color              DescriptionColor = 0xFF901E;             // Colour of the date and timeframe on the pictures
input int                WaitAfterMaximize = 200;                 // Milliseconds to let each maximised chart redraw (screen only)
// Rendered by the terminal by default: a capture taken while the trader works
// never maximises a chart nor pictures a window lying over it.
input ZerkaPictureSource PictureSource = ZERKA_PICTURE_TERMINAL;  // Rendered by the terminal, or copied from the screen
input int                PictureWidth = 1920;                     // Width the terminal renders each chart at (0: the chart's own)
input int                PictureHeight = 1080;                    // Height the terminal renders each chart at (0: the chart's own)

// The deals of one second go into one capture.
#define JOURNAL_BURST_MS     1000
#define JOURNAL_TIMER_MS     250
// A deal its event named that the history still lacks after this long is dropped.
#define JOURNAL_DEAL_WAIT_MS 10000

// The trades of one symbol waiting for their capture.
struct JournalCapture
  {
   string   symbol;
   string   trades;          // Trade elements
   int      count;
   datetime dealTime;        // the newest deal's time
   uint     due;             // tick count from which it is taken
   int      failures;
  };

JournalCapture captures[];

//--- Which trades.

bool JournalWants(string symbol, long magic)
  {
   if(Trades == JOURNAL_SYMBOL_TRADES)
      return symbol == ChartSymbol(0);
   if(Trades == JOURNAL_MAGIC_TRADES)
      return magic == MagicNumber;
   return true;
  }

// The result in pips: a pip is ten points on 3- and 5-digit quotes.
string JournalPips(string symbol, bool isBuy, double entryPrice, double exitPrice)
  {
   double point = SymbolInfoDouble(symbol, SYMBOL_POINT);
   int digits = (int)SymbolInfoInteger(symbol, SYMBOL_DIGITS);
   double pip = (digits == 3 || digits == 5) ? point * 10 : point;
   if(pip <= 0)
      return "";
   double gained = isBuy ? exitPrice - entryPrice : entryPrice - exitPrice;
   return DoubleToString(gained / pip, 1);
  }

string JournalEntryXml(bool isBuy, datetime entryTime, double entryPrice)
  {
   return ZerkaTradeXml(isBuy, entryTime, entryPrice, 0, EMPTY_VALUE, "");
  }

string JournalExitXml(string symbol, bool isBuy, datetime entryTime, double entryPrice, datetime exitTime,
                      double exitPrice)
  {
   return ZerkaTradeXml(isBuy, entryTime, entryPrice, exitTime, exitPrice,
                        JournalPips(symbol, isBuy, entryPrice, exitPrice));
  }

// Adds a trade to the symbol's waiting capture, or to a new one due a
// burst's length from now. A capture already tried takes no new trades.
void JournalQueue(string symbol, string tradeXml, datetime dealTime)
  {
   int n = ArraySize(captures);
   for(int i = 0; i < n; i++)
     {
      if(captures[i].symbol != symbol || captures[i].failures > 0)
         continue;
      captures[i].trades += tradeXml;
      captures[i].count++;
      if(dealTime > captures[i].dealTime)
         captures[i].dealTime = dealTime;
      return;
     }
   ArrayResize(captures, n + 1);
   captures[n].symbol = symbol;
   captures[n].trades = tradeXml;
   captures[n].count = 1;
   captures[n].dealTime = dealTime;
   captures[n].due = GetTickCount() + JOURNAL_BURST_MS;
   captures[n].failures = 0;
  }

//--- The capture.

void JournalAddChart(long &charts[], int &count, long chart)
  {
   ArrayResize(charts, count + 1);
   charts[count] = chart;
   count++;
  }

// The charts to capture, those of the trade's symbol first: the report
// names the symbol of the first chart. Their count.
int JournalCharts(string symbol, long &charts[])
  {
   int count = 0;
   if(Charts == JOURNAL_THIS_CHART)
     {
      JournalAddChart(charts, count, ChartID());
      return count;
     }
   long others[];
   int otherCount = 0;
   int seen = 0;
   for(long chart = ChartFirst(); chart >= 0 && seen < CHARTS_MAX; chart = ChartNext(chart), seen++)
     {
      if(ChartSymbol(chart) == symbol)
         JournalAddChart(charts, count, chart);
      else if(Charts == JOURNAL_ALL_CHARTS)
         JournalAddChart(others, otherCount, chart);
     }
   for(int i = 0; i < otherCount; i++)
      JournalAddChart(charts, count, others[i]);
   // No chart of the symbol is open: the journal still gets the trade.
   if(count == 0)
      JournalAddChart(charts, count, ChartID());
   return count;
  }

// False with the reason when the capture could not be taken.
bool JournalTake(const JournalCapture &capture, string &reason)
  {
   int client = ZerkaClient();
   if(client < 0)
     {
      reason = "ZerkaExtension.dll opened no client";
      return false;
     }
   int digits = (int)SymbolInfoInteger(capture.symbol, SYMBOL_DIGITS);
   if(!ZerkaInitializeCaptureSettings(client, DateFormat, ZERKA_WORDS_BUY_SELL, ZERKA_SPLIT_TAB, TradeFormat, digits,
                                      true))
     {
      reason = "the report format was refused";
      return false;
     }
   ZerkaCaptureOptions options;
   ZerkaCaptureDefaults(options);
   string folder = Folder;
   StringReplace(folder, "{Symbol}", capture.symbol);
   options.saveFolder = folder;
   options.fileNameBase = FileNameBase;
   options.saveMode = SaveMode;
   options.waitAfterChartSizeChanged = WaitAfterMaximize;
   options.showImageCopiedToClipboardMessage = false;
   // One day in view: the description takes the deal's date and no date is asked for.
   options.printDescription = true;
   options.descriptionColor = DescriptionColor;
   options.viewportStart = capture.dealTime;
   options.viewportEnd = capture.dealTime;
   options.defaultViewTime = capture.dealTime;
   options.cursorTime = capture.dealTime;
   options.pictureSource = PictureSource;
   options.pictureWidth = PictureWidth;
   options.pictureHeight = PictureHeight;
   long charts[];
   int count = JournalCharts(capture.symbol, charts);
   if(!ZerkaCaptureChartList(client, options, charts, count, ZerkaTradesXml(capture.trades)))
     {
      reason = "the DLL did not capture or save the charts (its message says why)";
      return false;
     }
   return true;
  }

void JournalRemove(int index)
  {
   int n = ArraySize(captures);
   for(int i = index; i + 1 < n; i++)
      captures[i] = captures[i + 1];
   ArrayResize(captures, n - 1);
  }

// Takes the first capture that is due; one per timer event, so that the
// terminal's events are served between captures.
void JournalTakeDueCapture()
  {
   uint now = GetTickCount();
   int n = ArraySize(captures);
   for(int i = 0; i < n; i++)
     {
      // The difference, not the values: the tick count wraps after 49 days.
      if((int)(now - captures[i].due) < 0)
         continue;
      string reason = "";
      if(JournalTake(captures[i], reason))
        {
         JournalRemove(i);
         return;
        }
      captures[i].failures++;
      if(captures[i].failures >= 2)
        {
         Print("ZerkaTradeJournal: the capture of ", captures[i].count, " trade(s) of ", captures[i].symbol,
               " failed again: ", reason, "; it is given up");
         JournalRemove(i);
         return;
        }
      Print("ZerkaTradeJournal: the capture of ", captures[i].count, " trade(s) of ", captures[i].symbol,
            " failed: ", reason, "; it is tried once more");
      captures[i].due = now + JOURNAL_BURST_MS;
      return;
     }
  }

#ifdef __MQL5__
//--- MQL5: the deals the trade events name.

ulong    dealsNamed[];
uint     dealsNamedAt[];
// The terminal drops the oldest trade events when they come faster than a
// capture takes (https://www.mql5.com/en/docs/event_handlers/ontradetransaction):
// the history is looked through too, from the start on.
bool     dealsStarted = false;
datetime dealsFrom;
int      dealsTotalSeen;
ulong    dealsRead[];        // ascending

int JournalDealPlace(ulong ticket)
  {
   int low = 0, high = ArraySize(dealsRead);
   while(low < high)
     {
      int middle = (low + high) / 2;
      if(dealsRead[middle] < ticket)
         low = middle + 1;
      else
         high = middle;
     }
   return low;
  }

bool JournalWasRead(ulong ticket)
  {
   int place = JournalDealPlace(ticket);
   return place < ArraySize(dealsRead) && dealsRead[place] == ticket;
  }

void JournalMarkRead(ulong ticket)
  {
   int place = JournalDealPlace(ticket);
   int n = ArraySize(dealsRead);
   if(place < n && dealsRead[place] == ticket)
      return;
   ArrayResize(dealsRead, n + 1);
   for(int i = n; i > place; i--)
      dealsRead[i] = dealsRead[i - 1];
   dealsRead[place] = ticket;
  }

// The position a deal belongs to as it stood before that deal.
struct JournalPosition
  {
   double   volume;          // signed: buys count up, sells down
   datetime entryTime;
   double   entryPrice;
   long     magic;
  };

void JournalPositionBefore(long positionId, ulong dealTicket, JournalPosition &position)
  {
   position.volume = 0;
   position.entryTime = 0;
   position.entryPrice = 0;
   position.magic = 0;
   if(!HistorySelectByPosition(positionId))
      return;
   int total = HistoryDealsTotal();
   for(int i = 0; i < total; i++)
     {
      ulong ticket = HistoryDealGetTicket(i);
      if(ticket == dealTicket)
         return;
      long type = HistoryDealGetInteger(ticket, DEAL_TYPE);
      if(type != DEAL_TYPE_BUY && type != DEAL_TYPE_SELL)
         continue;
      long entry = HistoryDealGetInteger(ticket, DEAL_ENTRY);
      double volume = HistoryDealGetDouble(ticket, DEAL_VOLUME);
      double signedVolume = type == DEAL_TYPE_BUY ? volume : -volume;
      double price = HistoryDealGetDouble(ticket, DEAL_PRICE);
      datetime time = (datetime)HistoryDealGetInteger(ticket, DEAL_TIME);
      if(entry == DEAL_ENTRY_IN && position.volume == 0)
        {
         position.entryTime = time;
         position.entryPrice = price;
         position.magic = HistoryDealGetInteger(ticket, DEAL_MAGIC);
        }
      else if(entry == DEAL_ENTRY_IN)
        {
         double held = position.volume < 0 ? -position.volume : position.volume;
         position.entryPrice = (position.entryPrice * held + price * volume) / (held + volume);
        }
      else if(entry == DEAL_ENTRY_INOUT)
        {
         position.entryTime = time;
         position.entryPrice = price;
        }
      position.volume += signedVolume;
     }
  }

// The trades a deal makes. False when the history does not have it yet.
bool JournalDeal(ulong ticket)
  {
   if(JournalWasRead(ticket))
      return true;
   if(!HistoryDealSelect(ticket))
      return false;
   JournalMarkRead(ticket);
   long type = HistoryDealGetInteger(ticket, DEAL_TYPE);
   if(type != DEAL_TYPE_BUY && type != DEAL_TYPE_SELL)
      return true;
   string symbol = HistoryDealGetString(ticket, DEAL_SYMBOL);
   long entry = HistoryDealGetInteger(ticket, DEAL_ENTRY);
   long positionId = HistoryDealGetInteger(ticket, DEAL_POSITION_ID);
   long magic = HistoryDealGetInteger(ticket, DEAL_MAGIC);
   datetime time = (datetime)HistoryDealGetInteger(ticket, DEAL_TIME);
   double price = HistoryDealGetDouble(ticket, DEAL_PRICE);
   bool buys = type == DEAL_TYPE_BUY;
   JournalPosition before;
   JournalPositionBefore(positionId, ticket, before);
   bool opensPosition = entry == DEAL_ENTRY_IN && before.volume == 0;
   // A position is the trade of the magic number that opened it, also when
   // it is closed by hand.
   if(!JournalWants(symbol, opensPosition || before.entryTime == 0 ? magic : before.magic))
      return true;
   if(entry == DEAL_ENTRY_IN)
      JournalQueue(symbol, JournalEntryXml(buys, time, price), time);
   else if(entry == DEAL_ENTRY_OUT || entry == DEAL_ENTRY_OUT_BY)
      JournalQueue(symbol, JournalExitXml(symbol, !buys, before.entryTime, before.entryPrice, time, price), time);
   else if(entry == DEAL_ENTRY_INOUT)
     {
      JournalQueue(symbol, JournalExitXml(symbol, !buys, before.entryTime, before.entryPrice, time, price), time);
      JournalQueue(symbol, JournalEntryXml(buys, time, price), time);
     }
   return true;
  }

void JournalForgetNamedDeal(int index)
  {
   int n = ArraySize(dealsNamed);
   for(int i = index; i + 1 < n; i++)
     {
      dealsNamed[i] = dealsNamed[i + 1];
      dealsNamedAt[i] = dealsNamedAt[i + 1];
     }
   ArrayResize(dealsNamed, n - 1);
   ArrayResize(dealsNamedAt, n - 1);
  }

void JournalReadNamedDeals()
  {
   uint now = GetTickCount();
   for(int i = 0; i < ArraySize(dealsNamed); )
     {
      if(JournalDeal(dealsNamed[i]))
         JournalForgetNamedDeal(i);
      else if(now - dealsNamedAt[i] >= JOURNAL_DEAL_WAIT_MS)
        {
         Print("ZerkaTradeJournal: deal ", dealsNamed[i], " never reached the history; it is not journaled");
         JournalForgetNamedDeal(i);
        }
      else
         i++;
     }
  }

// The deals in the history that no event named.
void JournalReadUnnamedDeals()
  {
   if(!HistorySelect(dealsFrom, TimeCurrent() + 86400))
      return;
   int total = HistoryDealsTotal();
   if(total == dealsTotalSeen)
      return;
   dealsTotalSeen = total;
   // Reading a deal selects other history: the tickets first.
   ulong tickets[];
   ArrayResize(tickets, total);
   for(int i = 0; i < total; i++)
      tickets[i] = HistoryDealGetTicket(i);
   for(int i = 0; i < total; i++)
      JournalDeal(tickets[i]);
  }

// The deals in the history at the start are no new trades. A change of the
// chart's symbol or timeframe, or of the settings, starts the Expert Advisor
// again with its global variables as they were: it goes on from what it saw.
void JournalStart()
  {
   if(dealsStarted)
      return;
   dealsStarted = true;
   dealsFrom = TimeCurrent();
   if(!HistorySelect(dealsFrom, TimeCurrent() + 86400))
      return;
   int total = HistoryDealsTotal();
   for(int i = 0; i < total; i++)
      JournalMarkRead(HistoryDealGetTicket(i));
  }

// Only notes the deal: the capture is taken from the timer.
void OnTradeTransaction(const MqlTradeTransaction &trans, const MqlTradeRequest &request, const MqlTradeResult &result)
  {
   if(trans.type != TRADE_TRANSACTION_DEAL_ADD)
      return;
   int n = ArraySize(dealsNamed);
   ArrayResize(dealsNamed, n + 1);
   ArrayResize(dealsNamedAt, n + 1);
   dealsNamed[n] = trans.deal;
   dealsNamedAt[n] = GetTickCount();
  }

void JournalScan()
  {
   JournalReadNamedDeals();
   JournalReadUnnamedDeals();
  }
#else
//--- MQL4 has no trade event: the timer compares the orders with those it saw.

int      openTickets[];      // market orders seen open
int      historyTickets[];   // orders seen in the history, ascending
int      historyTotalSeen;
datetime journalStart;

// Where the ticket is in the ascending tickets, or where it would go.
int JournalTicketPlace(const int &tickets[], int ticket)
  {
   int low = 0, high = ArraySize(tickets);
   while(low < high)
     {
      int middle = (low + high) / 2;
      if(tickets[middle] < ticket)
         low = middle + 1;
      else
         high = middle;
     }
   return low;
  }

// False when the ticket was seen already.
bool JournalSeeInHistory(int ticket)
  {
   int place = JournalTicketPlace(historyTickets, ticket);
   int n = ArraySize(historyTickets);
   if(place < n && historyTickets[place] == ticket)
      return false;
   ArrayResize(historyTickets, n + 1);
   for(int i = n; i > place; i--)
      historyTickets[i] = historyTickets[i - 1];
   historyTickets[place] = ticket;
   return true;
  }

bool JournalIsIn(const int &tickets[], int ticket)
  {
   for(int i = ArraySize(tickets) - 1; i >= 0; i--)
      if(tickets[i] == ticket)
         return true;
   return false;
  }

bool JournalIsMarketOrder()
  {
   return OrderType() == OP_BUY || OrderType() == OP_SELL;
  }

// The market orders open now.
void JournalOpenTickets(int &tickets[])
  {
   ArrayResize(tickets, 0);
   int total = OrdersTotal();
   for(int i = 0; i < total; i++)
     {
      if(!OrderSelect(i, SELECT_BY_POS, MODE_TRADES) || !JournalIsMarketOrder())
         continue;
      int n = ArraySize(tickets);
      ArrayResize(tickets, n + 1);
      tickets[n] = OrderTicket();
     }
  }

// Orders closed since the last look, also those opened and closed between
// two looks; each closed order's open time and price, to tell the rest of a
// part closed from a new order.
void JournalClosedOrders(string &closedSymbols[], datetime &closedOpenTimes[], double &closedOpenPrices[])
  {
   int total = OrdersHistoryTotal();
   historyTotalSeen = total;
   for(int i = 0; i < total; i++)
     {
      if(!OrderSelect(i, SELECT_BY_POS, MODE_HISTORY) || !JournalSeeInHistory(OrderTicket()))
         continue;
      // Pending orders deleted, and orders closed before the start (shown
      // when the history tab shows a longer period), are no exits.
      if(!JournalIsMarketOrder() || OrderCloseTime() < journalStart)
         continue;
      int n = ArraySize(closedSymbols);
      ArrayResize(closedSymbols, n + 1);
      ArrayResize(closedOpenTimes, n + 1);
      ArrayResize(closedOpenPrices, n + 1);
      closedSymbols[n] = OrderSymbol();
      closedOpenTimes[n] = OrderOpenTime();
      closedOpenPrices[n] = OrderOpenPrice();
      if(JournalWants(OrderSymbol(), OrderMagicNumber()))
         JournalQueue(OrderSymbol(),
                      JournalExitXml(OrderSymbol(), OrderType() == OP_BUY, OrderOpenTime(), OrderOpenPrice(),
                                     OrderCloseTime(), OrderClosePrice()),
                      OrderCloseTime());
     }
  }

void JournalScan()
  {
   int nowOpen[];
   JournalOpenTickets(nowOpen);
   bool closedAny = false;
   for(int i = 0; i < ArraySize(openTickets) && !closedAny; i++)
      closedAny = !JournalIsIn(nowOpen, openTickets[i]);
   string   closedSymbols[];
   datetime closedOpenTimes[];
   double   closedOpenPrices[];
   if(closedAny || OrdersHistoryTotal() != historyTotalSeen)
      JournalClosedOrders(closedSymbols, closedOpenTimes, closedOpenPrices);
   for(int i = 0; i < ArraySize(nowOpen); i++)
     {
      if(JournalIsIn(openTickets, nowOpen[i]) || !OrderSelect(nowOpen[i], SELECT_BY_TICKET))
         continue;
      bool restOfPart = false;
      for(int c = 0; c < ArraySize(closedSymbols) && !restOfPart; c++)
         restOfPart = closedSymbols[c] == OrderSymbol() && closedOpenTimes[c] == OrderOpenTime()
                      && closedOpenPrices[c] == OrderOpenPrice();
      if(!restOfPart && JournalWants(OrderSymbol(), OrderMagicNumber()))
         JournalQueue(OrderSymbol(), JournalEntryXml(OrderType() == OP_BUY, OrderOpenTime(), OrderOpenPrice()),
                      OrderOpenTime());
     }
   ArrayResize(openTickets, ArraySize(nowOpen));
   for(int i = 0; i < ArraySize(nowOpen); i++)
      openTickets[i] = nowOpen[i];
  }

// What is open and in the history at the start is no new trade. A change
// of the chart's symbol or timeframe, or of the settings, starts the Expert
// Advisor again with its global variables as they were: it goes on from
// what it saw.
void JournalStart()
  {
   if(journalStart != 0)
      return;
   journalStart = TimeCurrent();
   JournalOpenTickets(openTickets);
   ArrayResize(historyTickets, 0);
   historyTotalSeen = OrdersHistoryTotal();
   for(int i = 0; i < historyTotalSeen; i++)
      if(OrderSelect(i, SELECT_BY_POS, MODE_HISTORY))
         JournalSeeInHistory(OrderTicket());
  }

void OnTick()
  {
   JournalScan();
  }
#endif

int OnInit()
  {
   if(ZerkaClient() < 0)
      return INIT_FAILED;
   JournalStart();
   if(!EventSetMillisecondTimer(JOURNAL_TIMER_MS))
     {
      Print("ZerkaTradeJournal: the timer could not be set");
      return INIT_FAILED;
     }
   return INIT_SUCCEEDED;
  }

// Captures still waiting are taken after a change of the chart or the
// settings, which keeps the global variables; otherwise they are lost.
void OnDeinit(const int reason)
  {
   EventKillTimer();
   if(reason != REASON_CHARTCHANGE && reason != REASON_PARAMETERS && ArraySize(captures) > 0)
      Print("ZerkaTradeJournal: ", ArraySize(captures), " capture(s) not taken when it stopped");
  }

void OnTimer()
  {
   JournalScan();
   JournalTakeDueCapture();
  }
