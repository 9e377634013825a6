; Вектор сброса -----------------------------------------------------------------------------------

    ORG	0x0000

    clrwdt                      ; сторожевой таймер отсчитывает с нуля
    clrf    INTCON              ; до конца инициализации прерываний нет
    goto    Start               ; инициализация контроллера



; Вектор прерываний -------------------------------------------------------------------------------

    ORG	0x0004



; Interrupt ---------------------------------------------------------------------------------------
;
; Обработчик прерывания от таймера TMR0. Прерывание приходит раз в квант времени (тик),
; длительность кванта задает TMR_VALUE. За один тик обработчик:
;   - перезапускает таймер;
;   - пропускает сигнал датчика Холла через программный фильтр: новый уровень принимается,
;     когда он держится три тика подряд, более короткие помехи отбрасываются;
;   - по отфильтрованному сигналу и флагу bLastState выбирает одну из четырех ветвей:
;       _SensorIn     - активный элемент шторки вошел в датчик: включение катушки,
;                       начало отсчета нового сектора;
;       _SensorActive - элемент в датчике: счет тиков сектора и искра в момент SparkTime;
;       _SensorOut    - элемент вышел из датчика: искра, если ее еще не было, задержка
;                       включения катушки и новый момент искры по таблице УОЗ;
;       _SensorIdle   - элемент вне датчика: отсчет задержки включения катушки.
;
; Положение элемента шторки:
;   MODUL_CONFIG_METAL - элемент (металлический лепесток) в датчике, когда bSens = 1;
;   иначе              - элемент (вырез в металле) в датчике, когда bSens = 0.
;
; Переменные:
;   SectorCnt     - число тиков от входа элемента в датчик, не более 239;
;   LastSectorCnt - значение SectorCnt за предыдущий проход элемента;
;   SparkTime     - момент искры: на тике SparkTime + 1 от входа элемента, 0 - при выходе;
;   CoilCnt_1:0   - задержка включения катушки после выхода элемента, в тиках.
;
; Обработчик сохраняет только W и STATUS. Основной цикл работает в банке 0.
;--------------------------------------------------------------------------------------------------

Interrupt
    clrwdt                      ; обработчик работает - сторожевой таймер не нужен
    movwf   TmpW                ; сохранение W
    swapf   STATUS,W            ; swapf не меняет флаги
    movwf   TmpSTATUS           ; сохранение STATUS (тетрады переставлены)
    ; Перезапуск таймера на следующий тик. TMR0 уже отсчитал такты от переполнения
    ; (вход в прерывание и пять команд), и прибавление их сохраняет: тик не зависит от
    ; задержки входа в прерывание - 57 отсчетов до переполнения, такт записи и два такта
    ; удержания счета после нее, всего 60 тактов.
    movlw   TMR_VALUE-.7
    addwf   TMR0,F
    bcf     INTCON,T0IF         ; прерывание обслужено

    ; Фильтр сигнала датчика Холла
    movf    PORTB,W
    xorwf   Ports,W
    andlw   SENSOR_MASK         ; W = SENSOR_MASK, если вход отличается от bSens
    btfsc   STATUS,Z            ; уровень совпал?
    clrf    SensCnt             ; да: отсчет заново
    incf    SensCnt,F
    btfsc   SensCnt,2           ; третий тик подряд с новым уровнем?
    xorwf   Ports,F             ; да: bSens принимает новый уровень
    btfsc   SensCnt,2
    clrf    SensCnt

    ; Выбор ветви по положению элемента шторки
#ifdef MODUL_CONFIG_METAL
    btfss   bSens               ; лепесток в датчике?
#else
    btfsc   bSens               ; вырез в датчике?
#endif
    goto    _Out                ; нет: элемент вне датчика
    btfsc   bLastState          ; элемент уже был в датчике?
    goto    _SensorActive       ; да

_SensorIn
    movf    SectorCnt,W         ; длительность закончившегося прохода
    movwf   LastSectorCnt
    bsf     bLastState
    clrf    SectorCnt           ; новый сектор считается с нуля
    bcf     bOverflow
    clrf    CoilOffCnt_1        ; двигатель вращается: отсчет простоя заново
    bcf     bCoilOff
    btfsc   bEngineStop         ; включение катушки запрещено?
    goto    _ExitInterrupt
    btfsc   bOverrun1
    goto    _ExitInterrupt
    btfsc   bOverrun2
    goto    _ExitInterrupt
    bsf     pCOIL               ; включение катушки
    bcf     pCOIL_N
    goto    _ExitInterrupt

_SensorActive
    bcf     pLED_N              ; светодиод горит, пока элемент в датчике
    btfsc   bOverflow           ; счетчик сектора уже остановлен?
    goto    _ExitInterrupt
    ; Момент искры сравнивается со счетом до его увеличения: искра приходит на тик
    ; позже, чем SectorCnt становится равен SparkTime. Так от физического входа
    ; элемента до искры проходит столько же, сколько предполагают метки углов.
    movf    SparkTime,W
    btfsc   STATUS,Z            ; момент искры не задан?
    goto    _CountTick          ; да: искра будет при выходе элемента
    xorwf   SectorCnt,W         ; наступил момент искры?
    btfss   STATUS,Z
    goto    _CountTick
    bcf     pCOIL               ; отключение катушки - искра
    bsf     pCOIL_N
_CountTick
    incf    SectorCnt,F
    movlw   .239
    xorwf   SectorCnt,W         ; счетчик дошел до 239?
    btfsc   STATUS,Z
    bsf     bOverflow           ; да: дальше не считать
    goto    _ExitInterrupt

_SensorIdle
    bsf     pLED_N              ; элемент вне датчика: светодиод погашен
    decfsz  CoilCnt_0,F         ; отсчет задержки включения катушки
    goto    _ExitInterrupt
    movf    CoilCnt_1,F
    btfsc   STATUS,Z            ; старший байт задержки исчерпан?
    goto    _CoilDelayOver      ; да: задержка закончилась
    decf    CoilCnt_1,F
    goto    _ExitInterrupt
_CoilDelayOver
    btfsc   bEngineStop         ; включение катушки запрещено?
    goto    _ExitInterrupt
    btfsc   bCoilOff
    goto    _ExitInterrupt
    btfsc   bOverrun1
    goto    _ExitInterrupt
    btfsc   bOverrun2
    goto    _ExitInterrupt
    bsf     pCOIL               ; включение катушки
    bcf     pCOIL_N
    goto    _ExitInterrupt

_Out
    btfss   bLastState          ; элемент только что вышел из датчика?
    goto    _SensorIdle         ; нет: он уже был снаружи

_SensorOut
    bcf     pCOIL               ; отключение катушки - искра, если ее еще не было
    bsf     pCOIL_N
    bcf     bLastState
    movf    SparkTime,W         ; задержка включения катушки =
    btfsc   STATUS,Z            ;   SectorCnt + SparkTime (239 вместо 0),
    movlw   .239                ;   так катушка включена около 70% периода
    addwf   SectorCnt,W
    movwf   CoilCnt_0
    clrf    CoilCnt_1
    rlf     CoilCnt_1,F         ; перенос сложения - старший байт
    call    CalculateSparkTime  ; момент искры для следующего прохода
    movwf   SparkTime

_ExitInterrupt
    swapf   TmpSTATUS,W         ; восстановление STATUS
    movwf   STATUS
    swapf   TmpW,F              ; восстановление W без изменения флагов
    swapf   TmpW,W
    retfie



; Start -------------------------------------------------------------------------------------------
;
; Инициализация контроллера после сброса и основной цикл.
;
; Инициализация настраивает порты, выключает подтягивающие резисторы порта B, отдает
; предделитель сторожевому таймеру (1:1), очищает переменные, принимает текущие уровни входов
; как отфильтрованные и по положению шторки включает светодиод и катушку. Затем запускается
; таймер и разрешаются прерывания.
;
; Основной цикл, на каждом проходе:
;   - разрешает прерывания (они могли быть запрещены на предыдущем проходе);
;   - считает проходы в CoilOffCnt_1:0. Обработчик прерывания обнуляет старший байт при
;     каждом входе элемента в датчик, поэтому старший байт доходит до COIL_OFF_VALUE, только
;     если двигатель стоит. Тогда катушка отключается и ставится флаг bCoilOff;
;   - фильтрует входы FUNC1, FUNC2, SELECT1, SELECT2: новый уровень принимается после
;     255 проходов подряд, на которых вход отличается от отфильтрованного бита;
;   - выполняет включенные при сборке дополнительные функции:
;       ДВИГАТЕЛЬ-СТОП       - пока вход замкнут, катушка не включается;
;       ЗАЩИТА               - при оборотах на пороге или выше катушка больше не включается;
;                              включенная катушка отключается в свой обычный момент (искра
;                              по таблице, при выходе элемента или отключение при простое),
;                              и только после этого контроллер останавливается с отключенной
;                              катушкой и горящим светодиодом до сброса;
;       ОГРАНИЧЕНИЕ ОБОРОТОВ - при оборотах на пороге или выше катушка не включается;
;       ПРОГРЕВ СВЕЧЕЙ       - после отключения катушки на остановленном двигателе катушка
;                              включается на WARMING_COIL_TIME проходов из каждых 256.
;   Обороты оцениваются по LastSectorCnt: чем он меньше, тем быстрее вращается вал;
;   значение 0 (проход еще не измерен) функции не включает.
;
; Вне обработчика катушка переключается одной записью в PORTB: pCOIL и pCOIL_N меняются
; одновременно, и прерывание не может застать их с одинаковым уровнем.
;--------------------------------------------------------------------------------------------------

Start
#ifdef PIC16F628
    movlw   0x07                ; компараторы выключены, порт A - цифровой
    movwf   CMCON
#endif
    movlw   PORTA_RESET         ; светодиод погашен
    movwf   PORTA
    movlw   PORTB_RESET         ; катушка отключена; защелки записаны до включения
    movwf   PORTB               ;   выходов, и выходы сразу получают свои уровни
    bsf     STATUS,RP0          ; банк 1
    clrf    EECON1
    movlw   PORTA_IO            ; направление выводов порта A
    movwf   TRISA
    movlw   PORTB_IO            ; направление выводов порта B
    movwf   TRISB
    movlw   0x88                ; без подтяжки порта B, TMR0 от тактов,
    movwf   OPTION_REG          ;   предделитель 1:1 у сторожевого таймера
    bcf     STATUS,RP0          ; банк 0

    clrf    Flags
    clrf    SectorCnt
    clrf    LastSectorCnt
    clrf    SparkTime           ; искра при выходе, пока проход не измерен
    clrf    CoilCnt_0
    clrf    CoilCnt_1
    clrf    CoilOffCnt_0
    clrf    CoilOffCnt_1

    movf    PORTB,W             ; отфильтрованные входы равны текущим
    andlw   SENSOR_MASK|FUNC1_MASK|FUNC2_MASK|SELECT1_MASK|SELECT2_MASK
    movwf   Ports

#ifdef FUNC1_ENGINE_STOP
    btfss   bFunc1_n            ; двигатель-стоп включен уже при пуске?
    bsf     bEngineStop
#endif
#ifdef FUNC2_ENGINE_STOP
    btfss   bFunc2_n            ; двигатель-стоп включен уже при пуске?
    bsf     bEngineStop
#endif

#ifdef MODUL_CONFIG_METAL
    btfss   pSENSOR             ; лепесток в датчике?
#else
    btfsc   pSENSOR             ; вырез в датчике?
#endif
    goto    _StartTimer         ; нет: светодиод и катушка остаются выключены
    bcf     pLED_N              ; светодиод горит
    bsf     bLastState          ; элемент в датчике
    btfsc   bEngineStop         ; включение катушки запрещено?
    goto    _StartTimer
    bsf     pCOIL               ; включение катушки
    bcf     pCOIL_N

_StartTimer
    movlw   TMR_VALUE           ; запуск таймера
    movwf   TMR0
    movlw   0xA0                ; разрешены прерывания от таймера, флаги сброшены
    movwf   INTCON

_MainLoop
    bsf     INTCON,T0IE         ; прерывания разрешены на каждом проходе
    bsf     INTCON,GIE

    ; Отключение катушки при простое двигателя
    incf    CoilOffCnt_0,F
    btfsc   STATUS,Z
    incf    CoilOffCnt_1,F
    movf    CoilOffCnt_1,W
    xorlw   COIL_OFF_VALUE      ; двигатель стоит достаточно долго?
    btfss   STATUS,Z
    goto    _InputFilters       ; нет
    bcf     INTCON,GIE          ; до следующего прохода обработчик не мешает
    movlw   PORTB_RESET         ; отключение катушки
    movwf   PORTB
    clrf    CoilOffCnt_1
    bsf     bCoilOff

    ; Фильтры входов: счетчик сбрасывается, пока вход равен отфильтрованному биту,
    ; и переполняется после 255 проходов с другим уровнем
_InputFilters
    movf    PORTB,W             ; вход FUNC1
    xorwf   Ports,W
    andlw   FUNC1_MASK          ; W = маска, если уровень отличается
    btfsc   STATUS,Z
    clrf    Func1Cnt
    incf    Func1Cnt,F
    btfsc   STATUS,Z            ; счетчик переполнился?
    xorwf   Ports,F             ; да: новый уровень принят

    movf    PORTB,W             ; вход FUNC2
    xorwf   Ports,W
    andlw   FUNC2_MASK
    btfsc   STATUS,Z
    clrf    Func2Cnt
    incf    Func2Cnt,F
    btfsc   STATUS,Z
    xorwf   Ports,F

    movf    PORTB,W             ; вход SELECT1
    xorwf   Ports,W
    andlw   SELECT1_MASK
    btfsc   STATUS,Z
    clrf    Select1Cnt
    incf    Select1Cnt,F
    btfsc   STATUS,Z
    xorwf   Ports,F

    movf    PORTB,W             ; вход SELECT2
    xorwf   Ports,W
    andlw   SELECT2_MASK
    btfsc   STATUS,Z
    clrf    Select2Cnt
    incf    Select2Cnt,F
    btfsc   STATUS,Z
    xorwf   Ports,F

    ; Дополнительная функция 1
#ifdef FUNC1_ENGINE_STOP
    btfsc   bFunc1_n            ; вход FUNC1 разомкнут?
    bcf     bEngineStop         ; да: катушку можно включать
    btfss   bFunc1_n            ; вход FUNC1 замкнут?
    bsf     bEngineStop         ; да: катушка не включается
#endif
#ifdef FUNC1_PROTECT
    ; Срабатывание защиты запоминается во флаге bOverrun1: ограничения оборотов на этом
    ; входе нет, а обработчик по этому флагу катушку не включает. Включенная катушка
    ; отключается в свой обычный момент, и только тогда контроллер останавливается:
    ; отключение в момент срабатывания дало бы искру не вовремя.
    btfsc   bFunc1_n            ; защита включена?
    goto    _Func1HaltCheck     ; нет
    movf    LastSectorCnt,W
    btfsc   STATUS,Z            ; проход еще не измерен?
    goto    _Func1HaltCheck     ; да
    sublw   FUNC1_PROTECT_LIMIT ; обороты на пороге защиты или выше?
    btfsc   STATUS,C
    bsf     bOverrun1           ; да: катушка больше не включается
_Func1HaltCheck
    btfss   bOverrun1           ; защита сработала?
    goto    _Func1ProtectEnd    ; нет
    btfsc   pCOIL               ; катушка еще включена?
    goto    _Func1ProtectEnd    ; да: останов после ее искры
_Func1Halt
    clrwdt                      ; цикл до сброса контроллера
    bcf     INTCON,GIE
    bcf     pLED_N              ; светодиод горит
    goto    _Func1Halt
_Func1ProtectEnd
#endif
#ifdef FUNC1_OVERRUN
    btfsc   bFunc1_n            ; ограничение оборотов включено?
    bcf     bOverrun1           ; нет: флаг снят
    btfsc   bFunc1_n
    goto    _Func1OverrunEnd
    movf    LastSectorCnt,W
    btfsc   STATUS,Z            ; проход еще не измерен?
    goto    _Func1OverrunEnd    ; да: флаг не меняется
    sublw   FUNC1_OVERRUN_LIMIT ; обороты на пороге или выше?
    btfss   STATUS,C
    bcf     bOverrun1           ; нет: катушку можно включать
    btfsc   STATUS,C
    bsf     bOverrun1           ; да: катушка не включается
_Func1OverrunEnd
#endif
#ifdef FUNC1_WARMING_SPARK
    btfss   bFunc1_n            ; прогрев включен
    btfss   bCoilOff            ;   и двигатель стоит?
    goto    _Func1WarmingEnd    ; нет
    clrf    CoilOffCnt_1        ; отключение при простое не повторяется
    incf    WarmingCnt,F        ; Z = 1: начало цикла прогрева
#ifdef FUNC2_PROTECT
    ; Защита на FUNC2 проверяется позже в этом проходе: если она сработала, а катушку
    ; только что отключило отключение при простое, прогрев ее больше не включает.
    ; Защите на FUNC1 это не нужно: она останавливает контроллер раньше прогрева.
    btfsc   bOverrun2
    bcf     STATUS,Z
#endif
    movlw   PORTB_RESET^0x0C    ; включение катушки: pCOIL = 1, pCOIL_N = 0
    btfsc   STATUS,Z
    movwf   PORTB
    movf    WarmingCnt,W
    xorlw   WARMING_COIL_TIME   ; время включения истекло?
    movlw   PORTB_RESET         ; отключение катушки - искра
    btfsc   STATUS,Z
    movwf   PORTB
_Func1WarmingEnd
#endif

    ; Дополнительная функция 2
#ifdef FUNC2_ENGINE_STOP
    btfsc   bFunc2_n            ; вход FUNC2 разомкнут?
    bcf     bEngineStop         ; да: катушку можно включать
    btfss   bFunc2_n            ; вход FUNC2 замкнут?
    bsf     bEngineStop         ; да: катушка не включается
#endif
#ifdef FUNC2_PROTECT
    ; Как защита на FUNC1, срабатывание запоминается во флаге bOverrun2
    btfsc   bFunc2_n            ; защита включена?
    goto    _Func2HaltCheck     ; нет
    movf    LastSectorCnt,W
    btfsc   STATUS,Z            ; проход еще не измерен?
    goto    _Func2HaltCheck     ; да
    sublw   FUNC2_PROTECT_LIMIT ; обороты на пороге защиты или выше?
    btfsc   STATUS,C
    bsf     bOverrun2           ; да: катушка больше не включается
_Func2HaltCheck
    btfss   bOverrun2           ; защита сработала?
    goto    _Func2ProtectEnd    ; нет
    btfsc   pCOIL               ; катушка еще включена?
    goto    _Func2ProtectEnd    ; да: останов после ее искры
_Func2Halt
    clrwdt                      ; цикл до сброса контроллера
    bcf     INTCON,GIE
    bcf     pLED_N              ; светодиод горит
    goto    _Func2Halt
_Func2ProtectEnd
#endif
#ifdef FUNC2_OVERRUN
    btfsc   bFunc2_n            ; ограничение оборотов включено?
    bcf     bOverrun2           ; нет: флаг снят
    btfsc   bFunc2_n
    goto    _Func2OverrunEnd
    movf    LastSectorCnt,W
    btfsc   STATUS,Z            ; проход еще не измерен?
    goto    _Func2OverrunEnd    ; да: флаг не меняется
    sublw   FUNC2_OVERRUN_LIMIT ; обороты на пороге или выше?
    btfss   STATUS,C
    bcf     bOverrun2           ; нет: катушку можно включать
    btfsc   STATUS,C
    bsf     bOverrun2           ; да: катушка не включается
_Func2OverrunEnd
#endif
#ifdef FUNC2_WARMING_SPARK
    btfss   bFunc2_n            ; прогрев включен
    btfss   bCoilOff            ;   и двигатель стоит?
    goto    _Func2WarmingEnd    ; нет
    clrf    CoilOffCnt_1        ; отключение при простое не повторяется
    incf    WarmingCnt,F        ; Z = 1: начало цикла прогрева
    movlw   PORTB_RESET^0x0C    ; включение катушки: pCOIL = 1, pCOIL_N = 0
    btfsc   STATUS,Z
    movwf   PORTB
    movf    WarmingCnt,W
    xorlw   WARMING_COIL_TIME   ; время включения истекло?
    movlw   PORTB_RESET         ; отключение катушки - искра
    btfsc   STATUS,Z
    movwf   PORTB
_Func2WarmingEnd
#endif

    goto    _MainLoop



; CalculateSparkTime ------------------------------------------------------------------------------
;
; Момент искры для следующего прохода элемента шторки.
;
; Вход:  SectorCnt - длительность закончившегося прохода в тиках.
; Выход: W - момент искры в тиках от входа элемента в датчик, 0 - искра при выходе.
;
; Таблица выбирается по отфильтрованным входам:
;   SELECT1 = 0             - Table1;
;   SELECT1 = 1, SELECT2 = 0 - Table2;
;   SELECT1 = 1, SELECT2 = 1 - TableDefault.
; Каждая таблица начинается с вычисляемого перехода addwf PCL,F и занимает свою страницу
; памяти программ, поэтому PCLATH указывает на страницу таблицы на время вызова и после
; него снова обнуляется.
;--------------------------------------------------------------------------------------------------

CalculateSparkTime
    movlw   .240
    subwf   SectorCnt,W         ; SectorCnt больше 239?
    btfsc   STATUS,C
    retlw   0                   ; да: искра при выходе элемента
    btfss   bSelect1_n          ; SELECT1 замкнут на землю?
    goto    _Table1Lookup       ; да: таблица 1
    btfss   bSelect2_n          ; SELECT2 замкнут на землю?
    goto    _Table2Lookup       ; да: таблица 2
    movlw   HIGH TableDefault   ; оба входа разомкнуты: таблица по умолчанию
    movwf   PCLATH
    movf    SectorCnt,W
    call    TableDefault
    goto    _TableDone
_Table2Lookup
    movlw   HIGH Table2
    movwf   PCLATH
    movf    SectorCnt,W
    call    Table2
    goto    _TableDone
_Table1Lookup
    movlw   HIGH Table1
    movwf   PCLATH
    movf    SectorCnt,W
    call    Table1
_TableDone
    nop
    clrf    PCLATH              ; снова страница 0
    return
