//+------------------------------------------------------------------+
//| ZerkaCaptureAllCharts                                            |
//| Captures every open chart into one picture (a grid by default)   |
//| and writes the report of the charts' text objects beside it, on  |
//| the desktop. Settings that matter: Folder and FileNameBase (where |
//| the files go), SaveMode (grid, stacked or one file per chart),   |
//| PrintDescription (date and timeframe on each chart; the date is  |
//| asked for when the charts show several days) and WriteReport.    |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
#endif
#property script_show_inputs

#include <ZerkaExtension.mqh>

input string          Folder = ZERKA_FOLDER_DESKTOP;       // Folder ({Desktop}, {Symbol} and {Timeframe} are replaced)
input string          FileNameBase = "ZerkaCapture-";     // Start of the file names
input ZerkaSaveMode   SaveMode = ZERKA_SINGLE_FILE_GRID;   // How the pictures are delivered
input bool            PrintDescription = true;            // Draw the date and timeframe onto each chart
input bool            WriteReport = true;                 // Write the report beside the picture
input ZerkaDateFormat DateFormat = ZERKA_DATE_YMD_DOTS;    // Date format of the report and description
input int             WaitAfterMaximize = 200;            // Milliseconds to let each maximised chart redraw
input ZerkaPictureSource PictureSource = ZERKA_PICTURE_SCREEN; // The charts as the screen shows them, or rendered by the terminal
input int             PictureWidth = 1920;                // Width the terminal renders each chart at (0: the chart's own)
input int             PictureHeight = 1080;               // Height the terminal renders each chart at (0: the chart's own)

void OnStart()
  {
   int client = ZerkaClient();
   if(client < 0)
      return;
   ZerkaInitializeCaptureSettings(client, DateFormat, ZERKA_WORDS_BUY_SELL, ZERKA_SPLIT_TAB, ZERKA_TRADE_FULL,
                                  _Digits, WriteReport);

   ZerkaCaptureOptions options;
   ZerkaCaptureDefaults(options);
   options.saveMode = SaveMode;
   options.saveFolder = Folder;
   options.fileNameBase = FileNameBase;
   options.printDescription = PrintDescription;
   options.waitAfterChartSizeChanged = WaitAfterMaximize;
   options.pictureSource = PictureSource;
   options.pictureWidth = PictureWidth;
   options.pictureHeight = PictureHeight;

   // No more charts than a terminal can open, as the reference's own loop.
   long charts[];
   int count = 0;
   for(long chart = ChartFirst(); chart >= 0 && count < CHARTS_MAX; chart = ChartNext(chart), count++)
     {
      ArrayResize(charts, count + 1);
      charts[count] = chart;
      ZerkaAddViewport(options, chart);
     }
   if(!ZerkaCaptureChartList(client, options, charts, count, ""))
      Print("The charts were not captured");
  }
