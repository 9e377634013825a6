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
;                       начало отсчета нового сектора, поздний из моментов искры по
;                       измеренной и по предсказанной длительности;
;       _SensorActive - элемент в датчике: счет тиков сектора и искра в момент SparkTime;
;       _SensorOut    - элемент вышел из датчика: искра, если ее еще не было, задержка
;                       включения катушки, новый момент искры по таблице УОЗ и
;                       предсказанная длительность следующего прохода (CalculateSparkTime);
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
;   CoilCnt_1:0   - задержка включения катушки после выхода элемента, в тиках;
;   PredictedCnt  - предсказанная длительность следующего прохода (CalculateSparkTime);
;   Threshold     - порог прироста длительности (CalculateSparkTime).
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
    movf    Flags,W
    andlw   COIL_HOLD_FLAGS     ; включение катушки запрещено?
    btfss   STATUS,Z
    goto    _LaterSpark
    bsf     pCOIL               ; включение катушки
    bcf     pCOIL_N
_LaterSpark
    ; Момент по длительности, которую CalculateSparkTime предсказала при выходе, по той же
    ; таблице (PCLATH с тех пор не менялся). Остается поздний из двух: 0 - искра при
    ; выходе - позже всех, поэтому сравниваются моменты без единицы.
    movf    PredictedCnt,W
    call    Table1
    addlw   0xFF
    movwf   PredictedCnt        ; предсказанный момент без единицы
    decf    SparkTime,W
    subwf   PredictedCnt,W      ; не раньше измеренного?
    incf    PredictedCnt,W
    btfsc   STATUS,C
    movwf   SparkTime           ; да: он и остается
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
    movf    Flags,W
    andlw   COIL_HOLD_FLAGS     ; включение катушки запрещено?
    btfss   STATUS,Z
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
    call    CalculateSparkTime  ; SparkTime - момент искры для следующего прохода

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
;   - разрешает прерывания;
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
    clrf    PredictedCnt        ; и по предсказанию тоже (индекс 0 - момент 0)
    movlw   HIGH TableDefault   ; первый вход ищет в таблице до первого выхода
    movwf   PCLATH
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
    ; Отключение и флаг bCoilOff без прерываний между ними: обработчик не должен успеть
    ; включить катушку снова. Запрет короче тика, и тик не удлиняется: перезапуск таймера
    ; учитывает задержку входа в прерывание.
    bcf     INTCON,GIE
    movlw   PORTB_RESET         ; отключение катушки
    movwf   PORTB
    clrf    CoilOffCnt_1
    bsf     bCoilOff
    bsf     INTCON,GIE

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
    decf    LastSectorCnt,W     ; 0 (проход еще не измерен) - 255, медленнее любого порога
    sublw   FUNC1_PROTECT_LIMIT-1 ; обороты на пороге защиты или выше?
    btfsc   STATUS,C
    bsf     bOverrun1           ; да: катушка больше не включается
_Func1HaltCheck
    btfsc   bOverrun1           ; защита не сработала - сразу к концу;
    btfsc   pCOIL               ;   сработала, но катушка еще включена -
    goto    _Func1ProtectEnd    ;   останов после ее искры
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
    ; 0 (проход еще не измерен) бывает только до первого входа элемента, когда флаг
    ; еще снят: как 255, медленнее любого порога, он флаг и не ставит
    decf    LastSectorCnt,W
    sublw   FUNC1_OVERRUN_LIMIT-1 ; обороты на пороге или выше?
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
    decf    LastSectorCnt,W     ; 0 (проход еще не измерен) - 255, медленнее любого порога
    sublw   FUNC2_PROTECT_LIMIT-1 ; обороты на пороге защиты или выше?
    btfsc   STATUS,C
    bsf     bOverrun2           ; да: катушка больше не включается
_Func2HaltCheck
    btfsc   bOverrun2           ; защита не сработала - сразу к концу;
    btfsc   pCOIL               ;   сработала, но катушка еще включена -
    goto    _Func2ProtectEnd    ;   останов после ее искры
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
    ; 0 (проход еще не измерен) бывает только до первого входа элемента, когда флаг
    ; еще снят: как 255, медленнее любого порога, он флаг и не ставит
    decf    LastSectorCnt,W
    sublw   FUNC2_OVERRUN_LIMIT-1 ; обороты на пороге или выше?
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
; Момент искры для следующего прохода элемента шторки, вызывается при выходе элемента.
;
; Вход:  SectorCnt     - длительность закончившегося прохода в тиках;
;        LastSectorCnt - длительность прохода перед ним, 0 - еще не измерена.
; Выход: SparkTime     - момент искры в тиках от входа элемента в датчик, 0 - искра при выходе,
;                        по длительности закончившегося прохода;
;        PredictedCnt  - предсказанная длительность следующего прохода: по ней _SensorIn при
;                        входе элемента ищет в той же таблице момент и оставляет поздний из
;                        двух, так что предсказание только задерживает искру;
;        PCLATH        - страница выбранной таблицы.
;
; Таблица выбирается по отфильтрованным входам:
;   SELECT1 = 0              - Table1;
;   SELECT1 = 1, SELECT2 = 0 - Table2;
;   SELECT1 = 1, SELECT2 = 1 - TableDefault.
; Каждая таблица занимает свою страницу памяти программ и начинается одним и тем же
; вычисляемым переходом addwf PCL,F, который ведет на страницу из PCLATH. Поэтому любая
; таблица вызывается как Table1, а PCLATH указывает на страницу выбранной таблицы до
; следующего выхода. Кроме таблиц PCL никто не пишет, и остальной программе PCLATH не мешает:
; переходы и вызовы берут из него только биты 3 и 4, а они всегда 0.
;
; Пока вал вращается равномерно или разгоняется, предсказанная длительность равна измеренной.
; Когда вал замедляется, следующий проход длиннее измеренного, и искра по измеренному пришла
; бы раньше кривой. Тогда предсказывается SectorCnt + G, где G - прирост за последний проход
; сверх одного тика (при равномерном вращении соседние проходы отличаются не больше чем на
; тик). Прирост растет быстрее, чем падают обороты, поэтому при G больше N = SectorCnt/16 он
; удваивается (2G + 1), а при G больше 3N + 1 - вал теряет за проход около пятой части
; оборотов - учетверяется (4G + 2). Предсказание за концом таблицы и прирост от 64 тиков (вал
; почти встал) - индекс 239, искра при выходе. Защита и ограничение оборотов судят по
; измеренному LastSectorCnt.
;--------------------------------------------------------------------------------------------------

CalculateSparkTime
    movlw   HIGH TableDefault   ; оба входа разомкнуты: таблица по умолчанию
    btfss   bSelect2_n          ; SELECT2 замкнут на землю?
    movlw   HIGH Table2         ; да: таблица 2
    btfss   bSelect1_n          ; SELECT1 замкнут на землю?
    movlw   HIGH Table1         ; да: таблица 1, каким бы ни был SELECT2
    movwf   PCLATH
    movf    SectorCnt,W
    call    Table1
    movwf   SparkTime           ; момент по измеренной длительности

    movf    LastSectorCnt,W
    btfss   STATUS,Z            ; предыдущий проход измерен?
    comf    LastSectorCnt,W     ; да: W = -LastSectorCnt - 1, иначе прироста нет
    addwf   SectorCnt,W         ; W = SectorCnt - LastSectorCnt - 1
    btfss   STATUS,C            ; проход длиннее предыдущего больше чем на тик?
    clrw                        ; нет: прироста нет
    movwf   PredictedCnt        ; G
    andlw   0xC0                ; G не меньше 64 - вал почти встал?
    btfss   STATUS,Z
    goto    _PastTable          ; да: искра при выходе
    swapf   SectorCnt,W
    andlw   0x0F
    movwf   Threshold           ; N
    addlw   .1
    subwf   PredictedCnt,W      ; W = G - N - 1: G больше N?
    btfss   STATUS,C
    goto    _Predicted          ; нет: прирост как есть
    rlf     PredictedCnt,F      ; 2G + 1 (C = 1)
    rlf     Threshold,F         ; 2N
    subwf   Threshold,W         ; G больше 3N + 1?
    btfss   STATUS,C
    rlf     PredictedCnt,F      ; да: 4G + 2 (C = 0)
_Predicted
    movf    SectorCnt,W
    sublw   .239                ; W = место до конца таблицы
    subwf   PredictedCnt,W      ; прирост не меньше места?
    btfsc   STATUS,C
_PastTable
    movlw   0                   ; да: индекс 239 - искра при выходе
    addlw   .239                ; W = SectorCnt + прирост
    movwf   PredictedCnt
    return
